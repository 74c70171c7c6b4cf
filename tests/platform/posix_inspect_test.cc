// The host's look-ups that open nothing, against real folders: each says
// what the open it stands for then meets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/posix_host.h"
#include "tests/support/failures.h"
#include "tests/support/scratch_dir.h"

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
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::size_t entries = EntryCount();
    const WritingPlace place = host_.InspectWriting(c.name);
    EXPECT_EQ(place.outlook, c.outlook);
    EXPECT_EQ(EntryCount(), entries) << "the look-up created nothing";
    const std::optional<FailureNumber> opened =
        FailureOf([&] { host_.Close(host_.OpenForWriting(c.name)); });
    if (c.outlook == WritingOutlook::kNewFile ||
        c.outlook == WritingOutlook::kExistingFile) {
      EXPECT_EQ(opened, std::nullopt);
    } else {
      EXPECT_EQ(opened, place.failure);
    }
  }
  ::chmod((dir_ / "SHUT").c_str(), 0755);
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

}  // namespace
}  // namespace qav
