// SPDX-License-Identifier: MIT
// The host's file services against real file-system states in a scratch
// folder.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/posix_host.h"
#include "platform/temporary_names.h"
#include "tests/support/failures.h"
#include "tests/support/posix_file_kinds.h"
#include "tests/support/posix_file_size_limit.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/watchdog.h"
#include "textio/line_files.h"

namespace qav {
namespace {

class PosixFilesTest : public ::testing::Test {
 protected:
  PosixFilesTest()
      : host_([this](char letter) -> std::optional<std::string> {
          if (letter == 'D' || letter == 'd') return dir_.path().string();
          return std::nullopt;
        }),
        files_(host_) {}

  std::string ReadWhole(std::string_view name) {
    files_.OpenInput(kInputFileNumber, name);
    std::string text;
    while (!files_.AtEnd(kInputFileNumber)) {
      text += files_.ReadLine(kInputFileNumber) + "|";
    }
    files_.CloseFile(kInputFileNumber);
    return text;
  }

  void WriteWhole(std::string_view name, std::string_view line) {
    files_.OpenOutput(kOutputFileNumber, name);
    files_.WriteLine(kOutputFileNumber, line);
    files_.CloseFile(kOutputFileNumber);
  }

  ScratchDir dir_;
  PosixHost host_;
  LineFiles files_;
};

// A refused open for reading is the failure for what stands in the way,
// and carries the host's reason for it: the text of the error that caused
// it, or a sentence where there is none.
TEST_F(PosixFilesTest, RefusedOpensForReadingCarryTheHostsReason) {
  dir_.Write("FILE", "x");
  std::filesystem::create_directory(dir_.path() / "SUB");
  struct Case {
    std::string name;
    FailureNumber failure;
    int error_number;
    const char* reason;
  };
  constexpr FailureNumber kNotFound = FailureNumber::kFileNotFound;
  constexpr FailureNumber kNoPath = FailureNumber::kPathNotFound;
  constexpr FailureNumber kAccess = FailureNumber::kPathFileAccessError;
  constexpr FailureNumber kBadName = FailureNumber::kBadFileName;
  constexpr FailureNumber kNoDevice = FailureNumber::kDeviceUnavailable;
  // clang-format off
  const Case cases[] = {
      // name                         failure    errno         reason
      {dir_ / "MISSING",              kNotFound, ENOENT,       "No such file or directory"},
      // A missing folder is "Path not found", for the missing entry.
      {dir_ / "NODIR/DIR1",           kNoPath,   ENOENT,       "No such file or directory"},
      {dir_ / "FILE/DIR1",            kNoPath,   ENOTDIR,      "Not a directory"},
      {dir_ / "SUB",                  kAccess,   EISDIR,       "Is a directory"},
      {dir_ / std::string(300, 'n'),  kBadName,  ENAMETOOLONG, "File name too long"},
      {dir_ / std::string("A\0B", 3), kBadName,  0,            "the name holds a NUL byte"},
      {"Q:\\DIR1",                    kNoDevice, 0,            "drive Q: is not mapped; set QAV40_DRIVE_Q"},
      {"q:\\DIR1",                    kNoDevice, 0,            "drive Q: is not mapped; set QAV40_DRIVE_Q"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Failure> failure =
        RaisedBy([&] { files_.OpenInput(kInputFileNumber, c.name); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), c.failure);
    EXPECT_EQ(failure->context().error_number, c.error_number);
    EXPECT_EQ(failure->context().reason, c.reason);
    EXPECT_EQ(failure->context().file_name, c.name);
  }
}

// A listing or QAV.CFG that a read never comes to the end of (a device,
// a socket, a FIFO that no process writes to) is refused at once, saying
// what it is, whether named by itself or through a link.
TEST_F(PosixFilesTest, ANameToReadThatIsNoFileIsRefusedAtOnce) {
  const Watchdog watchdog(kFifoTestLimit,
                          "an open of a FIFO that no process writes");
  const std::string fifo =
      "a FIFO that no process has open for writing: "
      "not waited for";
  const std::string character = "a character device, not a file: not read";
  const std::string socket = "a socket, not a file: not read";
  std::filesystem::create_symlink("/dev/zero", dir_.path() / "ZERO");
  MakeSocket(dir_ / "SOCKET");
  std::filesystem::create_symlink(dir_ / "SOCKET", dir_.path() / "TO_SOCKET");
  ASSERT_EQ(::mkfifo((dir_ / "FIFO").c_str(), 0666), 0);
  std::vector<std::pair<std::string, std::string>> cases = {
      {"D:\\ZERO", character}, {"/dev/null", character},
      {"D:\\SOCKET", socket},  {"D:\\TO_SOCKET", socket},
      {"D:\\FIFO", fifo},
  };
  if (const std::optional<std::string> block = SomeBlockDevice()) {
    std::filesystem::create_symlink(*block, dir_.path() / "DISK");
    cases.emplace_back("D:\\DISK", "a block device, not a file: not read");
  }
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    const std::optional<Failure> failure =
        RaisedBy([&] { files_.OpenInput(kInputFileNumber, name); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), FailureNumber::kDeviceUnavailable);
    EXPECT_EQ(failure->context().reason, reason);
  }
  // Names taken as given (the viewer's) open what they name.
  PosixHost as_given(NameRules::kAsGiven);
  const HostFile zero = as_given.OpenForReading("/dev/zero");
  char byte = 'x';
  EXPECT_EQ(as_given.ReadBlock(zero, &byte, 1), 1u);
  EXPECT_EQ(byte, '\0');
  as_given.Close(zero);
}

// A FIFO that a process has open for writing is read to its end, whether
// its bytes were written before it was opened or after.
TEST_F(PosixFilesTest, AFifoListingThatAProcessWritesIsRead) {
  const Watchdog watchdog(kFifoTestLimit, "a read of a FIFO");
  for (const bool written_first : {true, false}) {
    SCOPED_TRACE(written_first ? "written before the open"
                               : "written after the open");
    const std::string path = dir_ / "DIR1";
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    // Open for reading and writing, it is open for writing without waiting
    // for a reader.
    const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string bytes = "one\r\ntwo";
    if (written_first) {
      ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), 8);
    }
    files_.OpenInput(kInputFileNumber, "D:DIR1");
    if (!written_first) {
      ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), 8);
    }
    ::close(writer);
    std::string text;
    while (!files_.AtEnd(kInputFileNumber)) {
      text += files_.ReadLine(kInputFileNumber) + "|";
    }
    files_.CloseFile(kInputFileNumber);
    EXPECT_EQ(text, "one|two|");
  }
}

TEST_F(PosixFilesTest, RefusedOpensForWriting) {
  std::filesystem::create_directory(dir_.path() / "SUB");
  dir_.Write("FILE", "x");
  EXPECT_FAILURE(files_.OpenOutput(kOutputFileNumber, dir_ / "NODIR/X.HED"),
                 FailureNumber::kPathNotFound);
  EXPECT_FAILURE(files_.OpenOutput(kOutputFileNumber, dir_ / "FILE/X.HED"),
                 FailureNumber::kPathNotFound);
  EXPECT_FAILURE(files_.OpenOutput(kOutputFileNumber, dir_ / "SUB"),
                 FailureNumber::kPathFileAccessError);
}

// A copy of a file readable by its owner alone is too; a name that is there
// is never written over.
TEST_F(PosixFilesTest, ANewFileGivesNoMoreAccessThanItsModel) {
  dir_.Write("PRIVATE", "old");
  ASSERT_EQ(::chmod((dir_ / "PRIVATE").c_str(), 0600), 0);
  const HostFile file =
      host_.OpenNewForWriting(dir_ / "COPY", dir_ / "PRIVATE");
  host_.StoreBlock(file, "old", 3);
  host_.Close(file);
  EXPECT_EQ(dir_.Read("COPY"), "old");
  struct stat info {};
  ASSERT_EQ(::stat((dir_ / "COPY").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600U);
  EXPECT_FAILURE(host_.OpenNewForWriting(dir_ / "PRIVATE", dir_ / "COPY"),
                 FailureNumber::kPathFileAccessError);
  EXPECT_EQ(dir_.Read("PRIVATE"), "old");
}

TEST_F(PosixFilesTest, StoringOnAFullDeviceIsDiskFull) {
  std::filesystem::create_symlink("/dev/full", dir_.path() / "DIR1.HED");
  files_.OpenOutput(kOutputFileNumber, dir_ / "DIR1.HED");
  files_.WriteLine(kOutputFileNumber, "header line");
  EXPECT_FAILURE(files_.CloseFile(kOutputFileNumber), FailureNumber::kDiskFull);
  files_.CloseAll();  // already dropped: nothing more to report
}

// A FIFO header is written while a process reads it; the open never
// waits for one (the refusal without a reader is in posix_inspect_test),
// but what is stored waits for a slow reader: far more than a pipe holds.
TEST_F(PosixFilesTest, AFifoHeaderIsWrittenToItsReader) {
  const Watchdog watchdog(kFifoTestLimit, "a FIFO header's open or store");
  ASSERT_EQ(::mkfifo((dir_ / "DIR1.HED").c_str(), 0666), 0);
  const int reader =
      ::open((dir_ / "DIR1.HED").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);
  std::string got;
  std::thread slow_reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    char bytes[4096];
    for (ssize_t size; (size = ::read(reader, bytes, sizeof bytes)) > 0;) {
      got.append(bytes, static_cast<std::size_t>(size));
    }
  });
  std::string stored(std::size_t{1} << 20, 'x');
  stored.replace(0, 13, "to the reader");
  HostFile file = -1;
  const std::optional<FailureNumber> failure = FailureOf([&] {
    file = host_.OpenForWriting("D:DIR1.HED");
    host_.StoreBlock(file, stored.data(), stored.size());
    host_.Close(std::exchange(file, -1));
  });
  if (file >= 0) host_.Release(file);  // refused: the reader then ends
  slow_reader.join();
  ::close(reader);
  EXPECT_EQ(failure, std::nullopt);
  EXPECT_EQ(got.size(), stored.size());
  EXPECT_TRUE(got == stored);
}

TEST_F(PosixFilesTest, BackslashesAndMappedDrivesNameHostPaths) {
  std::filesystem::create_directory(dir_.path() / "LISTS");
  dir_.Write("LISTS/DIR1", "one\r\ntwo");
  EXPECT_EQ(ReadWhole("D:\\LISTS\\DIR1"), "one|two|");
  EXPECT_EQ(ReadWhole("d:LISTS\\DIR1"), "one|two|");
  EXPECT_EQ(ReadWhole(dir_ / "LISTS\\DIR1"), "one|two|");
}

// The folder a drive is mapped to is a host path, taken as it is: a
// backslash in it is a byte of a name, and its case is not matched.
TEST(PosixDriveTest, AMappedFolderIsTakenAsItIs) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "a\\b");
  std::filesystem::create_directory(dir.path() / "Data");
  dir.Write("a\\b/DIR1", "behind a backslash");
  dir.Write("Data/DIR1", "in Data");
  std::string mapped;
  PosixHost host([&](char) -> std::optional<std::string> { return mapped; });
  LineFiles files(host);
  auto read = [&](std::string_view name) {
    files.OpenInput(kInputFileNumber, name);
    std::string line = files.ReadLine(kInputFileNumber);
    files.CloseFile(kInputFileNumber);
    return line;
  };
  mapped = dir / "a\\b";
  EXPECT_EQ(read("D:DIR1"), "behind a backslash");
  EXPECT_EQ(read("d:\\dir1"), "behind a backslash");
  mapped = dir / "Data";
  EXPECT_EQ(read("D:\\DIR1"), "in Data");
  mapped = dir / "data";
  EXPECT_FAILURE(files.OpenInput(kInputFileNumber, "D:\\DIR1"),
                 FailureNumber::kPathNotFound);
}

// ".." at a drive's root stays there: a name reads and writes inside the
// folder the drive is mapped to, never beside it.
TEST(PosixDriveTest, NoNameLeadsOutOfTheDrivesFolder) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "c/OUT");
  std::filesystem::create_directory(dir.path() / "OUT");
  dir.Write("OUT/DIR1", "beside the drive");
  dir.Write("c/OUT/DIR1", "inside the drive");
  const std::string drive = dir / "c";
  PosixHost host([&](char) -> std::optional<std::string> { return drive; });
  LineFiles files(host);
  files.OpenInput(kInputFileNumber, "C:\\..\\OUT\\DIR1");
  EXPECT_EQ(files.ReadLine(kInputFileNumber), "inside the drive");
  files.CloseFile(kInputFileNumber);
  files.OpenOutput(kOutputFileNumber, "C:..\\..\\OUT\\DIR1.HED");
  files.WriteText(kOutputFileNumber, "header");
  files.CloseFile(kOutputFileNumber);
  EXPECT_EQ(dir.Read("c/OUT/DIR1.HED"), "header");
  EXPECT_FALSE(dir.Exists("OUT/DIR1.HED"));
}

TEST_F(PosixFilesTest, NamesMatchWithoutRegardToCase) {
  std::filesystem::create_directory(dir_.path() / "Lists");
  dir_.Write("Lists/dir1", "found");
  dir_.Write("Lists/dir1.hed", "old and longer contents");
  EXPECT_EQ(ReadWhole(dir_ / "LISTS/DIR1"), "found|");
  WriteWhole(dir_ / "LISTS/DIR1.HED", "new");
  EXPECT_EQ(dir_.Read("Lists/dir1.hed"), "new\r\n");
  WriteWhole(dir_ / "LISTS/DIR2.HED", "created");
  EXPECT_EQ(dir_.Read("Lists/DIR2.HED"), "created\r\n");
}

TEST_F(PosixFilesTest, RewritingALongerFileLeavesExactlyTheNewBytes) {
  dir_.Write("DIR1.HED", std::string(5000, 'o'));
  WriteWhole(dir_ / "DIR1.HED", "short");
  EXPECT_EQ(dir_.Read("DIR1.HED"), "short\r\n");
}

// The names in a folder, hidden ones too.
std::set<std::string> NamesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info;
  EXPECT_EQ(::lstat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

ino_t InodeOf(const std::filesystem::path& path) {
  struct stat info;
  EXPECT_EQ(::lstat(path.c_str(), &info), 0);
  return info.st_ino;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The id of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// The set-user-id, set-group-id and sticky bits are permission bits too.
TEST_F(PosixFilesTest,
       AReplacedHeaderKeepsItsPermissionBitsAndANewOneTakesTheUmask) {
  for (const mode_t mode : {0604, 04755, 02775, 01644}) {
    SCOPED_TRACE(mode);
    std::filesystem::remove(dir_.path() / "DIR2.HED");
    dir_.Write("DIR1.HED", "old");
    ASSERT_EQ(::chmod((dir_ / "DIR1.HED").c_str(), mode), 0);
    ASSERT_EQ(ModeOf(dir_.path() / "DIR1.HED"), mode);
    const ino_t old_inode = InodeOf(dir_.path() / "DIR1.HED");
    WriteWhole(dir_ / "DIR1.HED", "new");
    WriteWhole(dir_ / "DIR2.HED", "created");
    EXPECT_EQ(dir_.Read("DIR1.HED"), "new\r\n");
    EXPECT_EQ(ModeOf(dir_.path() / "DIR1.HED"), mode);
    EXPECT_EQ(ModeOf(dir_.path() / "DIR2.HED"), 0666 & ~CurrentUmask());
    EXPECT_NE(InodeOf(dir_.path() / "DIR1.HED"), old_inode)
        << "replaced, not written in place";
    EXPECT_EQ(NamesIn(dir_.path()),
              (std::set<std::string>{"DIR1.HED", "DIR2.HED"}));
  }
}

// A header name that the file system takes, while its temporary name,
// longer by the mark and the process id, is too long: the header is
// written in place, or created under its own name.
TEST_F(PosixFilesTest, AHeaderWhoseTemporaryNameIsTooLongIsWrittenInPlace) {
  // A path prefix of 240 letters with no separator after it begins the
  // header's own name.
  const std::string old_name = std::string(240, 'L') + "DIR1.HED";
  const std::string new_name = std::string(240, 'L') + "DIR2.HED";
  dir_.Write(old_name, "old and longer");
  const ino_t old_inode = InodeOf(dir_.path() / old_name);
  WriteWhole(dir_ / old_name, "new");
  WriteWhole(dir_ / new_name, "created");
  EXPECT_EQ(dir_.Read(old_name), "new\r\n");
  EXPECT_EQ(InodeOf(dir_.path() / old_name), old_inode) << "written in place";
  EXPECT_EQ(dir_.Read(new_name), "created\r\n");
  EXPECT_EQ(NamesIn(dir_.path()), (std::set<std::string>{old_name, new_name}));
}

// A header with a second name, or behind a link, is written in place, so
// that every name still shows the same file.
TEST_F(PosixFilesTest, AHeaderWithOtherNamesIsWrittenInPlace) {
  dir_.Write("DIR1.HED", "old and longer");
  std::filesystem::create_hard_link(dir_.path() / "DIR1.HED",
                                    dir_.path() / "COPY.HED");
  dir_.Write("target.hed", "old and longer");
  std::filesystem::create_symlink("target.hed", dir_.path() / "DIR2.HED");
  WriteWhole(dir_ / "DIR1.HED", "new");
  WriteWhole(dir_ / "DIR2.HED", "new");
  EXPECT_EQ(dir_.Read("COPY.HED"), "new\r\n");
  EXPECT_EQ(dir_.Read("target.hed"), "new\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.path() / "DIR2.HED"));
  EXPECT_EQ(NamesIn(dir_.path()),
            (std::set<std::string>{"COPY.HED", "DIR1.HED", "DIR2.HED",
                                   "target.hed"}));
}

// The status of `path` itself, not following a link.
struct stat StatusOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

void Own(const std::filesystem::path& path, uid_t user, gid_t group,
         mode_t mode) {
  ASSERT_EQ(::lchown(path.c_str(), user, group), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

constexpr uid_t kOtherUser = 4000;

// A user who may write in a folder hard-links a file only the superuser
// may write into it under a header's name. A run of the superuser never
// writes through that name into the file: the header is replaced whole,
// which leaves the other name its bytes. Only in the run's own folder, which
// no one else may write, is a header with a second name written in place.
TEST_F(PosixFilesTest, AHardLinkAnotherUserMayHaveMadeIsNeverWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  struct Case {
    const char* what;
    mode_t folder_mode;
    uid_t folder_owner;  // who may have made the link
    bool written_through;
  };
  // clang-format off
  const Case cases[] = {
      {"a folder all may write",          0777,  kOtherUser, false},
      {"a shared upload folder (sticky)", 01777, kOtherUser, false},
      {"a folder its group may write",    0770,  kOtherUser, false},
      {"sticky, the runner's",            01777, 0,          false},
      {"another user's own folder",       0755,  kOtherUser, false},
      {"the runner's own folder",         0755,  0,          true},
  };
  // clang-format on
  const std::filesystem::path secret = dir_.path() / "secret";
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write("secret", "root only");
    Own(secret, 0, 0, 0600);
    const std::filesystem::path folder =
        dir_.path() / ("area" + std::to_string(++n));
    std::filesystem::create_directory(folder);
    Own(folder, c.folder_owner, c.folder_owner, c.folder_mode);
    // Made by the superuser, whom fs.protected_hardlinks never restricts:
    // where it is 0 the folder's owner could make the same link.
    std::filesystem::create_hard_link(secret, folder / "DIR1.HED");
    WriteWhole((folder / "DIR1.HED").string(), "new");
    EXPECT_EQ(ReadFileBytes(folder / "DIR1.HED"), "new\r\n");
    EXPECT_EQ(dir_.Read("secret"), c.written_through ? "new\r\n" : "root only");
    if (c.written_through) continue;
    const struct stat header = StatusOf(folder / "DIR1.HED");
    EXPECT_EQ(header.st_nlink, 1u);
    EXPECT_EQ(header.st_mode & 07777, 0600u);
    EXPECT_EQ(header.st_uid, 0u);
    EXPECT_EQ(StatusOf(secret).st_nlink, 1u);
    EXPECT_EQ(NamesIn(folder), std::set<std::string>{"DIR1.HED"});
  }
}

// A listing with a second hard link is read only where no one but the
// file's owner or the runner could have given it that name: in a folder
// that none but its owner may write, whose owner owns the file or runs the
// run. Each file may be read by everyone who may write its folder.
TEST_F(PosixFilesTest, AHardLinkedListingIsReadOnlyWhereNoOneElseMadeTheLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  struct Case {
    const char* what;
    mode_t folder_mode;
    uid_t folder_owner;
    uid_t file_owner;
    bool read;
  };
  // clang-format off
  const Case cases[] = {
      {"another user's file in the runner's own folder", 0755, 0,          kOtherUser, true},
      {"a user's file in that user's own folder",        0755, kOtherUser, kOtherUser, true},
      {"the runner's file in its own folder",            0700, 0,          0,          true},
      {"in a folder its group may write",                0770, 0,          0,          false},
      {"in a folder its group may write, others read",   0775, 0,          0,          false},
      {"in a folder all may write",                      0777, 0,          0,          false},
      {"a user's file in another user's folder",         0755, kOtherUser, 4001,       false},
      {"the runner's file in another user's folder",     0755, kOtherUser, 0,          false},
  };
  // clang-format on
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path folder =
        dir_.path() / ("area" + std::to_string(++n));
    std::filesystem::create_directory(folder);
    WriteFileBytes(folder / "DIR1", "listed\r\n");
    std::filesystem::create_hard_link(folder / "DIR1", folder / "OTHER");
    Own(folder / "DIR1", c.file_owner, c.file_owner, 0644);
    Own(folder, c.folder_owner, c.folder_owner, c.folder_mode);
    const std::string name = (folder / "DIR1").string();
    const std::optional<Failure> failure =
        RaisedBy([&] { EXPECT_EQ(ReadWhole(name), "listed|"); });
    if (c.read) {
      EXPECT_FALSE(failure) << failure->context().reason;
      continue;
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), FailureNumber::kPathFileAccessError);
    EXPECT_TRUE(
        failure->context().reason.starts_with("not read: it has 2 hard links"))
        << failure->context().reason;
    files_.CloseAll();
  }
}

// Where such a header cannot be replaced whole either (its temporary name
// is too long for the folder), it is refused as access denied, and nothing
// is written.
TEST_F(PosixFilesTest, AHardLinkThatCannotBeReplacedIsRefused) {
  dir_.Write("secret", "not the run's");
  const std::filesystem::path folder = dir_.path() / "area";
  std::filesystem::create_directory(folder);
  std::filesystem::permissions(folder, std::filesystem::perms(01777));
  const std::string name = std::string(250, 'D') + ".HED";
  std::filesystem::create_hard_link(dir_.path() / "secret", folder / name);
  const std::optional<Failure> failure =
      RaisedBy([&] { host_.OpenForWriting((folder / name).string()); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->number(), FailureNumber::kPathFileAccessError);
  EXPECT_EQ(failure->context().reason,
            "the file has 2 names, one of which another user may have made, "
            "so it is not written in place, and it cannot be replaced whole");
  EXPECT_EQ(dir_.Read("secret"), "not the run's");
  EXPECT_EQ(StatusOf(folder / name).st_nlink, 2u);
}

// A listing is read by the rules of the folder it is found in: none that
// someone who may write in the folder could not read (such a name may be
// theirs, given to a file they could not read), and in a folder others
// than its owner may write in, no FIFO but the runner's or the folder
// owner's (its writer might never close it). The group that may write is
// the folder's; its bit on the listing counts where the listing has that
// group.
TEST_F(PosixFilesTest, AListingIsReadByTheRulesOfItsFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  const Watchdog watchdog(kFifoTestLimit, "an open or read of a FIFO listing");
  constexpr gid_t kGroup = 4000;
  constexpr const char* kOthers =
      "not read: others may write in its folder, and they may not read it";
  constexpr const char* kTheGroup =
      "not read: group 4000 may write in its folder, and neither it nor "
      "others may read it";
  constexpr const char* kFifo =
      "FIFO not read: it is owned by user 4000, who is not the user the run "
      "runs as, in a folder of user 0's that others than its owner may "
      "write in";
  struct Case {
    const char* what;
    mode_t folder_mode;
    uid_t folder_owner;
    bool fifo;
    uid_t owner;  // the listing's
    gid_t group;
    mode_t mode;
    const char* refusal;  // nullptr: read
  };
  // clang-format off
  const Case cases[] = {
      {"sticky shared, only its owner may read", 01777, 0, false, 0, 0,      0600, kOthers},
      {"sticky shared, all may read",            01777, 0, false, 0, 0,      0644, nullptr},
      {"all may write, the group may read",      0777,  0, false, 0, kGroup, 0640, kOthers},
      {"the group writes, the group reads",      0770,  0, false, 0, kGroup, 0640, nullptr},
      {"the group writes, another group reads",  0770,  0, false, 0, 0,      0640, kTheGroup},
      {"the group writes, others read",          0770,  0, false, 0, 0,      0604, nullptr},
      {"the group writes, only the owner reads", 0770,  0, false, 0, kGroup, 0600, kTheGroup},
      {"only its owner writes",                  0755,  0, false, 0, 0,      0600, nullptr},
      {"another user's FIFO, shared folder",     01777, 0, true,  kOtherUser, 0, 0644, kFifo},
      {"another user's FIFO, the group writes",  0770,  0, true,  kOtherUser, 0, 0644, kFifo},
      {"the runner's FIFO, shared folder",       01777, 0, true,  0, 0,      0644, nullptr},
      {"the folder owner's FIFO, shared folder", 01777, kOtherUser, true, kOtherUser, 0, 0644, nullptr},
      {"another user's FIFO, only its owner writes", 0755, 0, true, kOtherUser, 0, 0644, nullptr},
  };
  // clang-format on
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path folder =
        dir_.path() / ("area" + std::to_string(++n));
    std::filesystem::create_directory(folder);
    Own(folder, c.folder_owner, kGroup, c.folder_mode);
    const std::filesystem::path listing = folder / "DIR1";
    int writer = -1;
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(listing.c_str(), 0600), 0);
      // Open for reading and writing, it is open for writing at once.
      writer = ::open(listing.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(writer, 0);
      ASSERT_EQ(::write(writer, "x\r\n", 3), 3);
    } else {
      dir_.Write(listing.lexically_relative(dir_.path()).string(), "x\r\n");
    }
    Own(listing, c.owner, c.group, c.mode);
    const std::optional<Failure> failure = RaisedBy([&] {
      files_.OpenInput(kInputFileNumber, listing.string());
      // Closed by its writer once open, a FIFO reads to its end.
      if (writer >= 0) ::close(std::exchange(writer, -1));
      EXPECT_EQ(files_.ReadLine(kInputFileNumber), "x");
      files_.CloseFile(kInputFileNumber);
    });
    if (writer >= 0) ::close(writer);
    if (c.refusal == nullptr) {
      EXPECT_FALSE(failure) << failure->context().reason;
      continue;
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), FailureNumber::kPathFileAccessError);
    EXPECT_EQ(failure->context().reason, c.refusal);
  }
}

// The bytes of a POSIX access list as the system keeps it in its extended
// attribute: a version, then (tag, permissions, id) for each entry, in the
// order of their tags.
struct AclEntry {
  std::uint16_t tag;
  std::uint16_t permissions;
  std::uint32_t id = 0xFFFFFFFF;
};
constexpr std::uint16_t kAclUserObject = 0x01, kAclUser = 0x02,
                        kAclGroupObject = 0x04, kAclMask = 0x10,
                        kAclOther = 0x20;

std::string AclBytes(std::initializer_list<AclEntry> entries) {
  std::string bytes;
  const auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
      bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
  };
  put(2, 4);
  for (const AclEntry& entry : entries) {
    put(entry.tag, 2);
    put(entry.permissions, 2);
    put(entry.id, 4);
  }
  return bytes;
}

// User 4444 may read and write, as the owner and the group may.
const std::string kAccessList = AclBytes({{kAclUserObject, 6},
                                          {kAclUser, 6, 4444},
                                          {kAclGroupObject, 6},
                                          {kAclMask, 6},
                                          {kAclOther, 0}});
// Every new file in the folder lets user 4445 read and write it.
const std::string kDefaultList = AclBytes({{kAclUserObject, 7},
                                           {kAclUser, 7, 4445},
                                           {kAclGroupObject, 7},
                                           {kAclMask, 7},
                                           {kAclOther, 5}});

std::map<std::string, std::string> AttributesAt(
    const std::filesystem::path& path) {
  std::map<std::string, std::string> attributes;
  std::string names(4096, '\0');
  const ssize_t size = ::llistxattr(path.c_str(), names.data(), names.size());
  EXPECT_GE(size, 0) << path;
  names.resize(static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
  for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const std::string name = names.c_str() + at;
    std::string value(4096, '\0');
    const ssize_t got =
        ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    attributes[name] = value;
  }
  return attributes;
}

// A header replaced whole keeps who may read and write it: its group,
// where the folder gives new files its own, and its access list, or none,
// where the folder gives new files one; a label or list that a new file
// gets anyway is no reason to write in place.
TEST_F(PosixFilesTest, AReplacedHeaderKeepsItsGroupAccessListAndLabels) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  struct Case {
    const char* what;
    gid_t setgid_folder;       // the group of a setgid folder, or 0: none
    bool default_list_before;  // the folder's default list made the header's
    bool default_list_after;   // the folder got a default list since
    std::string header_list;   // the header's own access list, or none
    const char* label;         // a security label of the header, or none
  };
  // clang-format off
  const Case cases[] = {
      {"a setgid folder of another group",    4242, false, false, "",          nullptr},
      {"a default list made since",           0,    false, true,  "",          nullptr},
      {"the header's own list",               0,    false, false, kAccessList, nullptr},
      {"the list every new file gets",        0,    true,  false, "",          nullptr},
      {"its own list, another by default",    0,    false, true,  kAccessList, nullptr},
      {"a security label",                    0,    false, false, "",          "security.qav40test"},
      {"all of them",                         4242, false, true,  kAccessList, "security.qav40test"},
  };
  // clang-format on
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path folder =
        dir_.path() / ("area" + std::to_string(++n));
    const std::filesystem::path header = folder / "DIR1.HED";
    std::filesystem::create_directory(folder);
    if (c.setgid_folder != 0) Own(folder, 0, c.setgid_folder, 02775);
    const auto set_default = [&] {
      ASSERT_EQ(::setxattr(folder.c_str(), "system.posix_acl_default",
                           kDefaultList.data(), kDefaultList.size(), 0),
                0);
    };
    if (c.default_list_before) set_default();
    dir_.Write(("area" + std::to_string(n)) + "/DIR1.HED", "old");
    Own(header, 0, 0, 0660);
    if (!c.header_list.empty()) {
      ASSERT_EQ(::setxattr(header.c_str(), "system.posix_acl_access",
                           c.header_list.data(), c.header_list.size(), 0),
                0);
    }
    if (c.label != nullptr &&
        ::setxattr(header.c_str(), c.label, "kept", 4, 0) != 0) {
      GTEST_SKIP() << "this file system takes no security attribute";
    }
    if (c.default_list_after) set_default();
    const std::map<std::string, std::string> before = AttributesAt(header);
    const struct stat old = StatusOf(header);
    WriteWhole(header.string(), "new");
    EXPECT_EQ(ReadFileBytes(header), "new\r\n");
    const struct stat now = StatusOf(header);
    EXPECT_NE(now.st_ino, old.st_ino) << "replaced, not written in place";
    EXPECT_EQ(now.st_gid, old.st_gid);
    EXPECT_EQ(now.st_uid, old.st_uid);
    EXPECT_EQ(now.st_mode, old.st_mode);
    EXPECT_EQ(AttributesAt(header), before);
    EXPECT_EQ(NamesIn(folder), std::set<std::string>{"DIR1.HED"});
  }
}

// Writes the line `line` to the file at `path` as `user` would, in a
// process of its own: 0, or 1 when it failed.
int WriteAs(uid_t user, const std::filesystem::path& path,
            std::string_view line) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 ||
        ::setuid(user) != 0) {
      ::_exit(1);
    }
    try {
      PosixHost host(NameRules::kAsGiven);
      LineFiles files(host);
      files.OpenOutput(kOutputFileNumber, path.string());
      files.WriteLine(kOutputFileNumber, line);
      files.CloseFile(kOutputFileNumber);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A run of an ordinary user gives its replacement the header's group where
// the folder gives new files another (the user belongs to it), and writes in
// place a header whose security label it may not give a new file.
TEST_F(PosixFilesTest, AUsersRunKeepsTheGroupAndWhatItCannotGiveInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const std::filesystem::path folder = dir_.path() / "area";
  const std::filesystem::path header = folder / "DIR1.HED";
  struct Case {
    const char* what;
    const char* label;  // a security label of the header, or none
    bool replaced;
  };
  const Case cases[] = {
      {"a setgid folder of another group", nullptr, true},
      {"a label only the superuser may give", "security.qav40test", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    Own(folder, kOtherUser, 4242, 02775);
    WriteFileBytes(header, "old");
    Own(header, kOtherUser, kOtherUser, 0640);
    if (c.label != nullptr &&
        ::setxattr(header.c_str(), c.label, "kept", 4, 0) != 0) {
      GTEST_SKIP() << "this file system takes no security attribute";
    }
    const std::map<std::string, std::string> before = AttributesAt(header);
    const struct stat old = StatusOf(header);
    ASSERT_EQ(WriteAs(kOtherUser, header, "new"), 0);
    EXPECT_EQ(ReadFileBytes(header), "new\r\n");
    const struct stat now = StatusOf(header);
    EXPECT_EQ(now.st_ino != old.st_ino, c.replaced);
    EXPECT_EQ(now.st_gid, kOtherUser);
    EXPECT_EQ(now.st_mode, old.st_mode);
    EXPECT_EQ(AttributesAt(header), before);
    EXPECT_EQ(NamesIn(folder), std::set<std::string>{"DIR1.HED"});
  }
}

// A header whose writing fails, or that is let go unclosed, stays as it
// was, and its temporary file is gone.
TEST_F(PosixFilesTest, AFailedOrAbandonedHeaderLeavesTheOldOneAndNothingElse) {
  dir_.Write("DIR1.HED", "old");
  {
    LineFiles abandoning(host_);
    abandoning.OpenOutput(kOutputFileNumber, dir_ / "DIR1.HED");
    abandoning.WriteLine(kOutputFileNumber, "new");
  }
  EXPECT_EQ(dir_.Read("DIR1.HED"), "old");
  EXPECT_EQ(NamesIn(dir_.path()), std::set<std::string>{"DIR1.HED"});

  std::optional<FailureNumber> failure;
  {
    const SmallFileSizeLimit limit;
    files_.OpenOutput(kOutputFileNumber, dir_ / "DIR1.HED");
    files_.WriteLine(kOutputFileNumber, std::string(100, 'n'));
    failure = FailureOf([&] { files_.CloseFile(kOutputFileNumber); });
    files_.CloseAll();
  }
  EXPECT_EQ(failure, FailureNumber::kDiskFull);
  EXPECT_EQ(dir_.Read("DIR1.HED"), "old");
  EXPECT_EQ(NamesIn(dir_.path()), std::set<std::string>{"DIR1.HED"});
}

// Writing a header removes the temporary files of that header left by
// runs that have ended, and nothing else.
TEST_F(PosixFilesTest, WritingAHeaderRemovesItsLeftoversOfEndedRunsOnly) {
  const std::string ended = std::to_string(EndedProcess());
  const std::set<std::string> kept = {
      ".DIR1.HED.qav40-1",               // a run still going
      ".DIR2.HED.qav40-" + ended,        // another header's
      ".DIR1.HED.qav40-" + ended + "x",  // not the form
      ".DIR1.HED.keep",                  // not the program's
  };
  for (const std::string& name : kept) dir_.Write(name, "x");
  dir_.Write(".DIR1.HED.qav40-" + ended, "left by a killed run");
  dir_.Write(".dir1.hed.qav40-" + ended, "left under another case");
  WriteWhole(dir_ / "DIR1.HED", "new");
  std::set<std::string> expected = kept;
  expected.insert("DIR1.HED");
  EXPECT_EQ(NamesIn(dir_.path()), expected);
  // The folder's one listing of the run, made for the first header, also
  // serves the next header in it, asked for in another case.
  WriteWhole(dir_ / "dir2.hed", "new");
  expected.erase(".DIR2.HED.qav40-" + ended);
  expected.insert("dir2.hed");
  EXPECT_EQ(NamesIn(dir_.path()), expected);
}

// A name of the temporary form that is taken by what is no run's file (a
// link, a folder, a FIFO) or by the file of a live run of the same process
// id (in another process namespace, or on another host) is passed over for
// the next: the header is still replaced whole, by a new file, and what
// took the name stays as it was, a link's target unwritten.
TEST_F(PosixFilesTest, ATakenTemporaryNameIsPassedOverForTheNext) {
  const Watchdog watchdog(kFifoTestLimit, "an open of a FIFO temporary name");
  const std::string first = ".DIR1.HED.qav40-" + std::to_string(::getpid());
  struct Case {
    const char* what;
    mode_t kind;
  };
  static constexpr Case kCases[] = {{"a link to another file", S_IFLNK},
                                    {"a folder", S_IFDIR},
                                    {"a FIFO", S_IFIFO},
                                    {"a live run's file", S_IFREG}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("DIR1.HED", "old and longer");
    dir.Write("other", "another file");
    const std::filesystem::path taken = dir.path() / first;
    int live = -1;
    switch (c.kind) {
      case S_IFLNK:
        std::filesystem::create_symlink(dir.path() / "other", taken);
        break;
      case S_IFDIR:
        std::filesystem::create_directory(taken);
        break;
      case S_IFIFO:
        ASSERT_EQ(::mkfifo(taken.c_str(), 0666), 0);
        break;
      default:
        // Another open of the file is another run's as far as locks go.
        dir.Write(first, "a live run's");
        live = ::open(taken.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(live, 0);
        ASSERT_EQ(::flock(live, LOCK_EX), 0);
    }
    const ino_t old_inode = InodeOf(dir.path() / "DIR1.HED");
    WriteWhole(dir / "DIR1.HED", "new");
    EXPECT_EQ(dir.Read("DIR1.HED"), "new\r\n");
    EXPECT_NE(InodeOf(dir.path() / "DIR1.HED"), old_inode) << "in place";
    struct stat info;
    ASSERT_EQ(::lstat(taken.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IFMT, c.kind);
    EXPECT_EQ(dir.Read("other"), "another file");
    if (live >= 0) {
      EXPECT_EQ(dir.Read(first), "a live run's");
      ::close(live);
    }
    EXPECT_EQ(NamesIn(dir.path()),
              (std::set<std::string>{"DIR1.HED", "other", first}));
  }
}

// Names planted for every temporary name a run tries cannot make it write
// the header in place: the header's creation fails, as a refused creation
// does, and the header and the links stay as they were.
TEST_F(PosixFilesTest, EveryTemporaryNameTakenFailsTheHeaderAndWritesNothing) {
  dir_.Write("DIR1.HED", "old header");
  dir_.Write("target", "never written");
  const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    std::filesystem::create_symlink(
        dir_.path() / "target",
        dir_.path() /
            TemporaryNameFor(std::string_view("DIR1.HED"), pid, attempt));
  }
  const std::optional<Failure> failure =
      RaisedBy([&] { host_.OpenForWriting(dir_ / "DIR1.HED"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->number(), FailureFor(HostOperation::kCreate, EEXIST));
  EXPECT_EQ(dir_.Read("DIR1.HED"), "old header");
  EXPECT_EQ(dir_.Read("target"), "never written");
  EXPECT_EQ(NamesIn(dir_.path()).size(), 2u + kTemporaryNameTries);
}

// A run holds a lock on its temporary file while it writes it; the sweep
// removes a leftover only when it can take that lock, so that the file of
// a live run it cannot see (another process namespace, another host) is
// kept, whatever its process id says.
TEST_F(PosixFilesTest, TheSweepKeepsATemporaryFileThatALiveRunHolds) {
  const std::string ended = std::to_string(EndedProcess());
  dir_.Write(".DIR1.HED.qav40-" + ended, "a live run's");
  const int live = ::open((dir_ / (".DIR1.HED.qav40-" + ended)).c_str(),
                          O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  files_.OpenOutput(kOutputFileNumber, dir_ / "DIR1.HED");
  const std::string own =
      dir_ / (".DIR1.HED.qav40-" + std::to_string(::getpid()));
  const int probe = ::open(own.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0) << "held by the writer";
  ::close(probe);
  files_.WriteLine(kOutputFileNumber, "new");
  files_.CloseFile(kOutputFileNumber);
  EXPECT_EQ(dir_.Read(".DIR1.HED.qav40-" + ended), "a live run's");
  EXPECT_EQ(dir_.Read("DIR1.HED"), "new\r\n");
  ::close(live);
}

}  // namespace
}  // namespace qav
