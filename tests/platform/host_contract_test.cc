// SPDX-License-Identifier: MIT
// What platform/host.h promises of every host, held against the real host
// of the build (PosixHost, Win32Host under Wine) through `Host` alone: the
// bytes go through as they are, a file is replaced whole or not at all and
// leaves no temporary file, the leftovers of ended runs go while a live
// run's stay, a read-only file is refused and kept, and the look-up of a
// place foresees what opening it meets. What each host does beyond that
// is in its own tests (posix_*_test.cc, win32_*_test.cc).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_errors.h"
#include "platform/native_host.h"
#include "platform/temporary_names.h"
#include "tests/support/failures.h"
#include "tests/support/host_files.h"
#include "tests/support/host_scenes.h"
#include "tests/support/native_error_code.h"
#include "tests/support/scratch_dir.h"

namespace qav {
namespace {

constexpr std::string_view kOld = "old header\r\nwith \x1a and \n inside";
constexpr std::string_view kNew = "new\r\n\x1a\nbytes";

std::optional<std::string> NoDrives(char /*letter*/) { return std::nullopt; }

class HostContractTest : public ::testing::Test {
 protected:
  // `name` in the scratch folder, as the host takes it.
  std::string Name(std::string_view name) const { return dir_ / name; }
  std::vector<std::string> Names() const { return NamesInFolder(dir_.path()); }

  ScratchDir dir_;
  NativeHost native_{NoDrives};
  Host& host_ = native_;
};

TEST_F(HostContractTest, BytesGoThroughUnchangedBothWays) {
  WriteWhole(host_, Name("DIR1.HED"), kNew);
  EXPECT_EQ(dir_.Read("DIR1.HED"), kNew);
  EXPECT_EQ(ReadWhole(host_, Name("DIR1.HED")), kNew);
  // A read at an offset leaves the read position where it was.
  dir_.Write("DIR1", "0123456789");
  const HostFile file = host_.OpenForReading(Name("DIR1"));
  char first[3];
  ASSERT_EQ(host_.ReadBlock(file, first, 3), 3u);
  char at[4];
  ASSERT_EQ(host_.ReadBlockAt(file, 6, at, 4), 4u);
  EXPECT_EQ(std::string(at, 4), "6789");
  ASSERT_EQ(host_.ReadBlock(file, first, 3), 3u);
  EXPECT_EQ(std::string(first, 3), "345");
  host_.Close(file);
}

TEST_F(HostContractTest, AReplacementLeavesExactlyTheNewBytesAndNoOtherFile) {
  dir_.Write("DIR1.HED", std::string(5000, 'x'));
  WriteWhole(host_, Name("dir1.hed"), kNew);  // names match without case
  EXPECT_EQ(dir_.Read("DIR1.HED"), kNew);
  WriteWhole(host_, Name("DIR2.HED"), kOld);
  EXPECT_EQ(Names(), (std::vector<std::string>{"DIR1.HED", "DIR2.HED"}));
}

// Until its close the old file is whole; a replacement released instead
// leaves it as it was.
TEST_F(HostContractTest, AReleasedReplacementLeavesTheOldFile) {
  dir_.Write("DIR1.HED", kOld);
  const HostFile file = host_.OpenForWriting(Name("DIR1.HED"));
  host_.CutToZeroLength(file);
  host_.StoreBlock(file, kNew.data(), 3);
  EXPECT_EQ(dir_.Read("DIR1.HED"), kOld);
  host_.Release(file);
  EXPECT_EQ(dir_.Read("DIR1.HED"), kOld);
  EXPECT_EQ(Names(), (std::vector<std::string>{"DIR1.HED"}));
}

// A store the host refuses midway spoils the replacement: closed after
// it, rather than released, the old file stays whole and the new bytes go.
TEST_F(HostContractTest, AReplacementClosedAfterARefusedStoreLeavesTheOldFile) {
  dir_.Write("DIR1.HED", kOld);
  const HostFile file = host_.OpenForWriting(Name("DIR1.HED"));
  host_.CutToZeroLength(file);
  host_.StoreBlock(file, kNew.data(), kNew.size());
  const RefusedStore store = StoreTheHostRefuses(host_, file);
  host_.Close(file);
  EXPECT_EQ(store.raised, store.expected);
  EXPECT_EQ(dir_.Read("DIR1.HED"), kOld);
  EXPECT_EQ(Names(), (std::vector<std::string>{"DIR1.HED"}));
}

// An old file that another program removes while the new one is written
// is no failure: the new file takes the name at the close.
TEST_F(HostContractTest, AFileRemovedWhileItsReplacementIsWrittenIsCreated) {
  dir_.Write("DIR1.HED", kOld);
  const HostFile file = host_.OpenForWriting(Name("DIR1.HED"));
  host_.CutToZeroLength(file);
  host_.StoreBlock(file, kNew.data(), kNew.size());
  ASSERT_TRUE(std::filesystem::remove(dir_.path() / "DIR1.HED"));
  const std::optional<FailureNumber> failure =
      FailureOf([&] { host_.Close(file); });
  EXPECT_EQ(failure, std::nullopt);
  EXPECT_EQ(dir_.Read("DIR1.HED"), kNew);
  EXPECT_EQ(Names(), (std::vector<std::string>{"DIR1.HED"}));
}

// Writing a file removes its temporary files left by runs that have
// ended, in any case of its name, and keeps one that a live run holds,
// whatever process id it is named for, and another file's.
TEST_F(HostContractTest, LeftoversOfEndedRunsGoAndALiveRunsStay) {
  const std::vector<std::uint32_t> ended = EndedProcessIds(3);
  const auto leftover = [&](std::string_view name, int run) {
    return TemporaryNameFor(name, ended[static_cast<std::size_t>(run)]);
  };
  dir_.Write("DIR1.HED", kOld);
  dir_.Write(leftover("DIR1.HED", 0), "ended");
  dir_.Write(leftover("dir1.hed", 1), "ended, other case");
  dir_.Write(leftover("DIR1.HED", 2), "held");
  dir_.Write(leftover("DIR2.HED", 0), "another file's");
  const LiveRunHold live(dir_.path() / leftover("DIR1.HED", 2));
  ASSERT_TRUE(live.held());
  WriteWhole(host_, Name("DIR1.HED"), kNew);
  std::vector<std::string> kept = {leftover("DIR1.HED", 2),
                                   leftover("DIR2.HED", 0), "DIR1.HED"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Names(), kept);
  EXPECT_EQ(dir_.Read(leftover("DIR1.HED", 2)), "held");
  EXPECT_EQ(dir_.Read("DIR1.HED"), kNew);
}

// A name of the temporary form taken by a folder is passed over for the
// next, and the sweep leaves a folder of the form alone; names taken for
// every try fail the file, which stays as it was, never written in place.
TEST_F(HostContractTest, TakenTemporaryNamesArePassedOverNeverWrittenInPlace) {
  const std::uint32_t run = OwnProcessId();
  const auto temporary = [&](int attempt) {
    return TemporaryNameFor(std::string_view("DIR1.HED"), run, attempt);
  };
  const std::string ended =
      TemporaryNameFor(std::string_view("DIR1.HED"), EndedProcessIds(1)[0]);
  dir_.Write("DIR1.HED", kOld);
  std::filesystem::create_directory(dir_.path() / temporary(0));
  std::filesystem::create_directory(dir_.path() / ended);
  WriteWhole(host_, Name("DIR1.HED"), kNew);
  EXPECT_EQ(dir_.Read("DIR1.HED"), kNew);
  std::vector<std::string> kept = {temporary(0), ended, "DIR1.HED"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Names(), kept);
  for (int attempt = 1; attempt < kTemporaryNameTries; ++attempt) {
    std::filesystem::create_directory(dir_.path() / temporary(attempt));
  }
  const std::optional<Failure> failure =
      RaisedBy([&] { host_.OpenForWriting(Name("DIR1.HED")); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->number(),
            FailureFor(HostOperation::kCreate, NativeErrorCode(EEXIST)));
  EXPECT_EQ(dir_.Read("DIR1.HED"), kNew);
}

TEST_F(HostContractTest, AReadOnlyFileIsRefusedAndKept) {
  dir_.Write("DIR1.HED", kOld);
  const std::filesystem::path path = dir_.path() / "DIR1.HED";
  if (!MakeReadOnly(path)) {
    GTEST_SKIP() << "the runner may write every file";
  }
  const WritingPlace place = host_.InspectWriting(Name("DIR1.HED"));
  EXPECT_EQ(place.outlook, WritingOutlook::kReadOnlyFile);
  EXPECT_EQ(place.failure, FailureNumber::kPathFileAccessError);
  EXPECT_FAILURE(host_.OpenForWriting(Name("DIR1.HED")),
                 FailureNumber::kPathFileAccessError);
  EXPECT_EQ(dir_.Read("DIR1.HED"), kOld);
  EXPECT_EQ(Names(), (std::vector<std::string>{"DIR1.HED"}));
  MakeWritable(path);
}

// Each place a file cannot be written is foreseen with what the open then
// raises: its failure, error number and reason, which the dry run reports
// as the run's own diagnostic.
TEST_F(HostContractTest, InspectWritingForeseesTheOpenWithItsReason) {
  dir_.Write("OLD.HED", kOld);
  dir_.Write("LOCKED.HED", kOld);
  std::filesystem::create_directory(dir_.path() / "FOLDER.HED");
  const std::filesystem::path locked = dir_.path() / "LOCKED.HED";
  const bool read_only = MakeReadOnly(locked);
  const struct {
    const char* name;
    WritingOutlook outlook;
  } kCases[] = {
      {"NEW.HED", WritingOutlook::kNewFile},
      {"OLD.HED", WritingOutlook::kExistingFile},
      {"FOLDER.HED", WritingOutlook::kFolder},
      {"LOCKED.HED", read_only ? WritingOutlook::kReadOnlyFile
                               : WritingOutlook::kExistingFile},
      {"NOFOLDER/X.HED", WritingOutlook::kMissingFolder},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const WritingPlace place = host_.InspectWriting(Name(c.name));
    EXPECT_EQ(place.outlook, c.outlook);
    const std::optional<Failure> opened =
        RaisedBy([&] { host_.Close(host_.OpenForWriting(Name(c.name))); });
    EXPECT_TRUE(Foresees(place, opened));
    if (opened) {
      EXPECT_FALSE(place.reason.empty());
    }
  }
  if (read_only) {
    EXPECT_EQ(dir_.Read("LOCKED.HED"), kOld);
  }
  MakeWritable(locked);
}

// A file with a second name is written in place: both names still show
// one file.
TEST_F(HostContractTest, AFileWithASecondNameIsWrittenInPlace) {
  dir_.Write("DIR1.HED", kOld);
  std::filesystem::create_hard_link(dir_.path() / "DIR1.HED",
                                    dir_.path() / "SECOND.HED");
  WriteWhole(host_, Name("DIR1.HED"), kNew);
  EXPECT_EQ(dir_.Read("SECOND.HED"), kNew) << "still one file of two names";
}

}  // namespace
}  // namespace qav
