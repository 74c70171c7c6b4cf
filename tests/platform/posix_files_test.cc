// The host's file services against real file-system states in a scratch
// folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix_host.h"
#include "tests/support/failures.h"
#include "tests/support/file_kinds.h"
#include "tests/support/scratch_dir.h"
#include "textio/line_files.h"

namespace qav {
namespace {

// For its lifetime the file size limit makes the disk take fewer bytes
// than given, and then none.
class SmallFileSizeLimit final {
 public:
  SmallFileSizeLimit() : saved_signal_(::signal(SIGXFSZ, SIG_IGN)) {
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
    rlimit small = saved_;
    small.rlim_cur = 8;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  SmallFileSizeLimit(const SmallFileSizeLimit&) = delete;
  SmallFileSizeLimit& operator=(const SmallFileSizeLimit&) = delete;
  ~SmallFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, saved_signal_);
  }

 private:
  rlimit saved_{};
  sighandler_t saved_signal_;
};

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

TEST_F(PosixFilesTest, RefusedOpensForReading) {
  dir_.Write("FILE", "x");
  std::filesystem::create_directory(dir_.path() / "SUB");
  struct Case {
    std::string name;
    FailureNumber failure;
  };
  // clang-format off
  const Case cases[] = {
      {dir_ / "MISSING",                   FailureNumber::kFileNotFound},
      {dir_ / "NODIR/DIR1",                FailureNumber::kPathNotFound},
      {dir_ / "FILE/DIR1",                 FailureNumber::kPathNotFound},
      {dir_ / "SUB",                       FailureNumber::kPathFileAccessError},
      {dir_ / std::string(300, 'n'),       FailureNumber::kBadFileName},
      {dir_ / std::string("A\0B", 3),      FailureNumber::kBadFileName},
      {"Q:\\DIR1",                         FailureNumber::kDeviceUnavailable},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FAILURE(files_.OpenInput(kInputFileNumber, c.name), c.failure);
  }
}

// A refusal carries the host's reason for it: the text of the error that
// caused it, or a sentence where there is none.
TEST_F(PosixFilesTest, RefusedOpensCarryTheHostsReason) {
  dir_.Write("FILE", "x");
  std::filesystem::create_directory(dir_.path() / "SUB");
  struct Case {
    std::string name;
    int error_number;
    const char* reason;
  };
  // clang-format off
  const Case cases[] = {
      {dir_ / "MISSING",              ENOENT,       "No such file or directory"},
      // A missing folder is "Path not found", for the missing entry.
      {dir_ / "NODIR/DIR1",           ENOENT,       "No such file or directory"},
      {dir_ / "SUB",                  EISDIR,       "Is a directory"},
      {dir_ / std::string(300, 'n'),  ENAMETOOLONG, "File name too long"},
      {dir_ / std::string("A\0B", 3), 0,            "the name holds a NUL byte"},
      {"q:\\DIR1",                    0,            "drive Q: is not mapped; set QAV40_DRIVE_Q"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Failure> failure =
        RaisedBy([&] { files_.OpenInput(kInputFileNumber, c.name); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->context().error_number, c.error_number);
    EXPECT_EQ(failure->context().reason, c.reason);
    EXPECT_EQ(failure->context().file_name, c.name);
  }
}

// A listing or QAV.CFG that a read never comes to the end of (a device,
// a socket, a FIFO that no process writes to) is refused at once, saying
// what it is, whether named by itself or through a link.
TEST_F(PosixFilesTest, ANameToReadThatIsNoFileIsRefusedAtOnce) {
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

TEST_F(PosixFilesTest, StoringOnAFullDeviceIsDiskFull) {
  std::filesystem::create_symlink("/dev/full", dir_.path() / "DIR1.HED");
  files_.OpenOutput(kOutputFileNumber, dir_ / "DIR1.HED");
  files_.WriteLine(kOutputFileNumber, "header line");
  EXPECT_FAILURE(files_.CloseFile(kOutputFileNumber), FailureNumber::kDiskFull);
  files_.CloseAll();  // already dropped: nothing more to report
}

// A FIFO header is written while a process reads it; the open never
// waits for one (the refusal without a reader is in posix_inspect_test).
TEST_F(PosixFilesTest, AFifoHeaderIsWrittenToItsReader) {
  ASSERT_EQ(::mkfifo((dir_ / "DIR1.HED").c_str(), 0666), 0);
  const int reader =
      ::open((dir_ / "DIR1.HED").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  WriteWhole(dir_ / "DIR1.HED", "to the reader");
  char bytes[64];
  const ssize_t got = ::read(reader, bytes, sizeof bytes);
  ::close(reader);
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(got)),
            "to the reader\r\n");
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

TEST_F(PosixFilesTest,
       AReplacedHeaderKeepsItsPermissionBitsAndANewOneTakesTheUmask) {
  dir_.Write("DIR1.HED", "old");
  std::filesystem::permissions(dir_.path() / "DIR1.HED",
                               std::filesystem::perms(0604));
  const ino_t old_inode = InodeOf(dir_.path() / "DIR1.HED");
  WriteWhole(dir_ / "DIR1.HED", "new");
  WriteWhole(dir_ / "DIR2.HED", "created");
  EXPECT_EQ(dir_.Read("DIR1.HED"), "new\r\n");
  EXPECT_EQ(ModeOf(dir_.path() / "DIR1.HED"), 0604);
  EXPECT_EQ(ModeOf(dir_.path() / "DIR2.HED"), 0666 & ~CurrentUmask());
  EXPECT_NE(InodeOf(dir_.path() / "DIR1.HED"), old_inode)
      << "replaced, not written in place";
  EXPECT_EQ(NamesIn(dir_.path()),
            (std::set<std::string>{"DIR1.HED", "DIR2.HED"}));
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

// A replacement whose bytes the disk refused is never put in place, even
// when it is closed rather than released.
TEST_F(PosixFilesTest, AReplacementClosedAfterARefusedStoreLeavesTheOldFile) {
  dir_.Write("DIR1.HED", "old");
  const std::string bytes(100, 'n');
  const HostFile file = host_.OpenForWriting(dir_ / "DIR1.HED");
  std::optional<FailureNumber> failure;
  {
    const SmallFileSizeLimit limit;
    failure = FailureOf([&] { host_.StoreBlock(file, bytes.data(), 100); });
  }
  host_.Close(file);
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

// A name of the temporary form that is taken, by a folder or by the file
// of a live run of the same process id (in another process namespace, or
// on another host), is a reason to write in place, never a failure; the
// live run's file stays.
TEST_F(PosixFilesTest, ATakenTemporaryNameMakesTheHeaderBeWrittenInPlace) {
  const std::string pid = std::to_string(::getpid());
  dir_.Write("DIR1.HED", "old and longer");
  std::filesystem::create_directory(dir_.path() / (".DIR1.HED.qav40-" + pid));
  dir_.Write(".DIR2.HED.qav40-" + pid, "a live run's");
  // Another open of the file is another run's as far as locks go.
  const int live =
      ::open((dir_ / (".DIR2.HED.qav40-" + pid)).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  WriteWhole(dir_ / "DIR1.HED", "new");
  WriteWhole(dir_ / "DIR2.HED", "created");
  EXPECT_EQ(dir_.Read("DIR1.HED"), "new\r\n");
  EXPECT_EQ(dir_.Read("DIR2.HED"), "created\r\n");
  EXPECT_EQ(dir_.Read(".DIR2.HED.qav40-" + pid), "a live run's");
  ::close(live);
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
