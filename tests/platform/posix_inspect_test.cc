// SPDX-License-Identifier: MIT
// The host's look-ups that open nothing, against real folders: each says
// what the open it stands for then meets.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/posix_host.h"
#include "tests/support/failures.h"
#include "tests/support/host_files.h"
#include "tests/support/posix_file_kinds.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/watchdog.h"

namespace qav {
namespace {

class PosixInspectTest : public ::testing::Test {
 protected:
  PosixInspectTest()
      : host_([this](char letter) -> std::optional<std::string> {
          if (letter == 'D' || letter == 'd') return dir_.path().string();
          return std::nullopt;
        }) {}

  std::size_t EntryCount() const {
    std::size_t count = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(dir_.path())) {
      count += entry.path().empty() ? 0 : 1;
    }
    return count;
  }

  ScratchDir dir_;
  PosixHost host_;
};

TEST_F(PosixInspectTest, WritingOutlookIsWhatTheOpenThenMeets) {
  dir_.Write("OLD.HED", "old");
  dir_.Write("lower.hed", "old");
  dir_.Write("LOCKED.HED", "old");
  std::filesystem::create_directory(dir_.path() / "SUB.HED");
  std::filesystem::create_directory(dir_.path() / "SHUT");
  ::chmod((dir_ / "LOCKED.HED").c_str(), 0444);
  ::chmod((dir_ / "SHUT").c_str(), 0555);
  MakeSocket(dir_ / "SOCKET.HED");
  std::filesystem::create_symlink(dir_ / "SOCKET.HED",
                                  dir_.path() / "TO_SOCKET.HED");
  // Links to missing files: the open creates the file in the folder the
  // last link leads to, which decides.
  std::filesystem::create_directory(dir_.path() / "ELSEWHERE");
  std::filesystem::create_symlink("NOPE/X.HED", dir_.path() / "INTO_NOPE.HED");
  std::filesystem::create_symlink("ELSEWHERE/X.HED",
                                  dir_.path() / "INTO_ELSEWHERE.HED");
  std::filesystem::create_symlink("../SHUT/Y.HED",
                                  dir_.path() / "ELSEWHERE/UP_INTO_SHUT.HED");
  std::filesystem::create_symlink("ELSEWHERE/UP_INTO_SHUT.HED",
                                  dir_.path() / "INTO_SHUT.HED");
  // The permission bits bind every user but the superuser.
  const bool bits_bind = ::geteuid() != 0;
  const struct {
    std::string name;
    WritingOutlook outlook;
  } kCases[] = {
      {"D:\\NEW.HED", WritingOutlook::kNewFile},
      {"D:\\OLD.HED", WritingOutlook::kExistingFile},
      {"D:\\LOWER.HED", WritingOutlook::kExistingFile},
      {"D:\\SUB.HED", WritingOutlook::kFolder},
      {"D:\\NOPE\\X.HED", WritingOutlook::kMissingFolder},
      {"D:\\LOCKED.HED", bits_bind ? WritingOutlook::kReadOnlyFile
                                   : WritingOutlook::kExistingFile},
      {"D:\\SHUT\\X.HED",
       bits_bind ? WritingOutlook::kRefusingFolder : WritingOutlook::kNewFile},
      {"D:\\SOCKET.HED", WritingOutlook::kSocket},
      {"D:\\TO_SOCKET.HED", WritingOutlook::kSocket},
      {"D:\\INTO_NOPE.HED", WritingOutlook::kMissingFolder},
      {"D:\\INTO_ELSEWHERE.HED", WritingOutlook::kNewFile},
      {"D:\\INTO_SHUT.HED",
       bits_bind ? WritingOutlook::kRefusingFolder : WritingOutlook::kNewFile},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::size_t entries = EntryCount();
    const WritingPlace place = host_.InspectWriting(c.name);
    EXPECT_EQ(place.outlook, c.outlook);
    EXPECT_EQ(EntryCount(), entries) << "the look-up created nothing";
    EXPECT_TRUE(Foresees(
        place, RaisedBy([&] { host_.Close(host_.OpenForWriting(c.name)); })));
  }
  ::chmod((dir_ / "SHUT").c_str(), 0755);
}

// As root over a folder that other users may write to, and one of another
// user's: a symbolic link of another user's is followed, by the look-up
// and by the open, only to a file of that user's, or where the file is
// missing, into a folder of that user's, whoever owns the link's folder and
// whatever the case of its name; a link of the runner's is followed, and so
// is a chain of them up to the 40 links the system itself follows, whose
// every link is checked. A FIFO that no process reads refuses at once.
TEST_F(PosixInspectTest,
       LinksOfOthersAreFollowedOnlyWhereTheirOwnerCouldWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give links away";
  const Watchdog watchdog(kFifoTestLimit,
                          "an open of a FIFO that no process reads");
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const uid_t other = nobody->pw_uid;
  const auto& root = dir_.path();
  std::filesystem::create_directory(root / "shared");
  std::filesystem::create_directory(root / "theirs");
  ASSERT_EQ(::chmod((root / "shared").c_str(), 0775), 0);
  ASSERT_EQ(::chown((root / "theirs").c_str(), other, nobody->pw_gid), 0);
  dir_.Write("victim", "precious");
  dir_.Write("mine", "old");
  dir_.Write("theirs/target", "old");
  ASSERT_EQ(::chown((root / "theirs/target").c_str(), other, 0), 0);
  ASSERT_EQ(::mkfifo((root / "shared/PIPE.HED").c_str(), 0666), 0);
  // A link text longer than the first read of one takes.
  std::string long_text = root.string() + "/";
  for (int i = 0; i < 130; ++i) long_text += "./";
  long_text += "made-by-long";
  using enum WritingOutlook;
  const struct {
    std::string link;    // made in the scratch folder, "" for none
    std::string target;  // its text
    uid_t owner;
    // The runner's own links in front of it, `link`-1 to `link`-k, each to
    // the one before: the name asked for is the last.
    int in_front;
    std::string name;     // asked for
    std::string written;  // where the bytes land, "" for nowhere
    // nullopt: the look-up itself raises what the open raises.
    std::optional<WritingOutlook> outlook;
  } kCases[] = {
      {"shared/A.HED", root / "victim", other, 0, "D:shared/A.HED", "",
       kForeignLink},
      {"shared/B.HED", root / "made-by-b", other, 0, "D:shared/B.HED", "",
       kForeignLink},
      {"shared/c.hed", root / "victim", other, 0, "D:shared/C.HED", "",
       kForeignLink},
      // A link of the runner's to one that another user planted.
      {"shared/CHAIN.HED", "A.HED", 0, 0, "D:shared/CHAIN.HED", "",
       kForeignLink},
      // ... and behind nine of them, each checked.
      {"shared/DEEP.HED", root / "victim", other, 9, "D:shared/DEEP.HED-9", "",
       kForeignLink},
      {"shared/OWN.HED", root / "mine", 0, 0, "D:shared/OWN.HED", "mine",
       kExistingFile},
      {"shared/NEW.HED", root / "made-by-new", 0, 0, "D:shared/NEW.HED",
       "made-by-new", kNewFile},
      // 40 links are followed, 41 are too many.
      {"shared/FORTY.HED", root / "made-by-forty", 0, 39,
       "D:shared/FORTY.HED-39", "made-by-forty", kNewFile},
      {"shared/FORTY1.HED", root / "mine", 0, 40, "D:shared/FORTY1.HED-40", "",
       std::nullopt},
      {"shared/LONG.HED", long_text, 0, 0, "D:shared/LONG.HED", "made-by-long",
       kNewFile},
      {"theirs/T.HED", "target", other, 0, "D:theirs/T.HED", "theirs/target",
       kExistingFile},
      {"theirs/U.HED", "made-by-u", other, 0, "D:theirs/U.HED",
       "theirs/made-by-u", kNewFile},
      // In the link owner's own folder, aimed at what is not theirs.
      {"theirs/V.HED", root / "victim", other, 0, "D:theirs/V.HED", "",
       kForeignLink},
      {"theirs/W.HED", root / "made-by-w", other, 0, "D:theirs/W.HED", "",
       kForeignLink},
      {"theirs/X.HED", "../mine", other, 0, "D:theirs/X.HED", "", kForeignLink},
      {"", "", 0, 0, "D:shared/PIPE.HED", "", kFifo},
  };
  // All made before the first look-up: a folder is read once a run.
  for (const auto& c : kCases) {
    if (c.link.empty()) continue;
    std::filesystem::create_symlink(c.target, root / c.link);
    ASSERT_EQ(::lchown((root / c.link).c_str(), c.owner, 0), 0);
    std::string to = std::filesystem::path(c.link).filename();
    for (int k = 1; k <= c.in_front; ++k) {
      const std::string name = c.link + "-" + std::to_string(k);
      std::filesystem::create_symlink(to, root / name);
      to = std::filesystem::path(name).filename();
    }
  }
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WritingPlace place;
    const std::optional<Failure> looked =
        RaisedBy([&] { place = host_.InspectWriting(c.name); });
    const std::optional<Failure> opened = RaisedBy([&] {
      const HostFile file = host_.OpenForWriting(c.name);
      host_.CutToZeroLength(file);
      host_.StoreBlock(file, "new", 3);
      host_.Close(file);
    });
    if (c.outlook) {
      EXPECT_EQ(looked, std::nullopt);
      EXPECT_EQ(place.outlook, *c.outlook);
      EXPECT_TRUE(Foresees(place, opened));
    } else {
      ASSERT_NE(looked, std::nullopt);
      ASSERT_NE(opened, std::nullopt);
      EXPECT_EQ(FailureDiagnostic(*looked), FailureDiagnostic(*opened));
    }
    if (!c.written.empty()) {
      EXPECT_EQ(dir_.Read(c.written), "new");
    }
    if (!c.link.empty()) {
      EXPECT_TRUE(std::filesystem::is_symlink(root / c.link));
    }
  }
  EXPECT_EQ(dir_.Read("victim"), "precious");
  EXPECT_FALSE(dir_.Exists("made-by-b"));
  EXPECT_FALSE(dir_.Exists("made-by-w"));
  EXPECT_EQ(kCases[0].outlook, kForeignLink);
  EXPECT_EQ(host_.InspectWriting("D:shared/A.HED").failure,
            FailureNumber::kPathFileAccessError);
  EXPECT_EQ(host_.InspectWriting("D:shared/PIPE.HED").failure,
            FailureNumber::kDeviceUnavailable);
}

TEST_F(PosixInspectTest, PrefixPlaceNamesTheFolderAndTheDrive) {
  std::filesystem::create_directory(dir_.path() / "LISTS");
  const std::string root = dir_.path().string() + "/";
  const struct {
    std::string prefix;
    bool mapped;
    std::string folder;
    bool exists;
  } kCases[] = {
      {"", true, "", true},
      {"D:", true, root, true},
      {"d:\\", true, root, true},
      {"D:\\lists\\", true, root + "LISTS/", true},
      {"D:LISTS/", true, root + "LISTS/", true},
      {"D:\\GONE\\", true, root + "GONE/", false},
      {"D:\\LISTS\\OLD", true, root + "LISTS/", true},
      {"E:\\LISTS\\", false, "", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.prefix);
    const PrefixPlace place = host_.InspectPrefix(c.prefix);
    EXPECT_EQ(place.drive_mapped, c.mapped);
    EXPECT_EQ(place.folder, c.folder);
    EXPECT_EQ(place.folder_exists, c.exists);
  }
}

// A header with a second name that another user may have made is never
// written in place; where a run can neither write it in place nor replace
// it whole (it may not give a new file the header's owner, or the folder
// takes no new file), the run refuses it, and the dry run says so. Each
// case is looked up and then opened by an ordinary user's run, in a
// process of its own.
TEST(PosixInspectSharedNamesTest, TheDryRunRefusesWhatTheRunRefuses) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const uid_t runner = nobody->pw_uid;
  constexpr uid_t kOwner = 4000;
  ScratchDir dir;
  const struct {
    const char* folder;
    mode_t folder_mode;
    uid_t folder_owner;
    uid_t file_owner;
    mode_t file_mode;
    WritingOutlook outlook;
  } kCases[] = {
      // Another user's file: the run could not give a new file its owner.
      {"upload", 01777, 0, kOwner, 0666, WritingOutlook::kSharedNames},
      // The runner's own file in a folder its group may write but the
      // runner may not create in.
      {"group", 0575, 0, runner, 0644, WritingOutlook::kSharedNames},
      // The runner's own folder: the second name is the runner's doing.
      {"own", 0755, runner, runner, 0644, WritingOutlook::kExistingFile},
  };
  for (const auto& c : kCases) {
    const std::filesystem::path folder = dir.path() / c.folder;
    std::filesystem::create_directory(folder);
    dir.Write(std::string(c.folder) + "/DIR1.HED", "old");
    const std::filesystem::path header = folder / "DIR1.HED";
    ASSERT_EQ(::link(header.c_str(), (folder / "OTHER").c_str()), 0);
    ASSERT_EQ(::chown(header.c_str(), c.file_owner, c.file_owner), 0);
    ASSERT_EQ(::chmod(header.c_str(), c.file_mode), 0);
    ASSERT_EQ(::chown(folder.c_str(), c.folder_owner, 0), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
  }
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.folder);
    const std::string name = std::string("D:\\") + c.folder + "\\DIR1.HED";
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
          ::setuid(runner) != 0) {
        ::_exit(255);
      }
      PosixHost host([&](char) -> std::optional<std::string> {
        return dir.path().string();
      });
      const WritingPlace place = host.InspectWriting(name);
      const bool agrees =
          !place.reason.empty() ==
              (place.outlook != WritingOutlook::kExistingFile) &&
          Foresees(place,
                   RaisedBy([&] { host.Close(host.OpenForWriting(name)); }));
      ::_exit(static_cast<int>(place.outlook) | (agrees ? 0x40 : 0));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_NE(code, 255) << "could not become the user nobody";
    EXPECT_EQ(code & 0x3F, static_cast<int>(c.outlook));
    EXPECT_TRUE((code & 0x40) != 0) << "the open did not meet what was said";
    // The other name keeps its bytes whatever happened to the header.
    EXPECT_EQ(dir.Read(std::string(c.folder) + "/OTHER"), "old");
  }
}

}  // namespace
}  // namespace qav
