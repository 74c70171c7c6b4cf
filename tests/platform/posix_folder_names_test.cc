// SPDX-License-Identifier: MIT
// Matching names without regard to case through the run's map of folder
// names, against real folders that also change while the host is in use.
#include "platform/posix_folder_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix_host.h"
#include "tests/support/failures.h"
#include "tests/support/host_files.h"
#include "tests/support/scratch_dir.h"
#include "textio/line_files.h"

namespace qav {
namespace {

class FolderNamesTest : public ::testing::Test {
 protected:
  FolderNamesTest()
      : host_([](char) -> std::optional<std::string> { return std::nullopt; }),
        files_(host_) {}

  std::string ReadWhole(std::string_view name) {
    return qav::ReadWhole(host_, dir_ / name);
  }

  void WriteWhole(std::string_view name, std::string_view bytes) {
    qav::WriteWhole(host_, dir_ / name, bytes);
  }

  // Makes the host read the scratch folder, by opening a name it lacks.
  void ReadFolderOnce() {
    EXPECT_FAILURE(files_.OpenInput(kInputFileNumber, dir_ / "ABSENT"),
                   FailureNumber::kFileNotFound);
  }

  std::size_t EntryCount() const {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      (void)entry;
      ++count;
    }
    return count;
  }

  ScratchDir dir_;
  PosixHost host_;
  LineFiles files_;
};

TEST(HostPathTest, SplitsAtTheLastSlashAndJoinsBack) {
  struct Case {
    std::string path;
    std::string folder;
    std::string name;
  };
  // clang-format off
  const Case cases[] = {
      // path          folder      name
      {"DIR1",         "",         "DIR1"},
      {"/DIR1",        "/",        "DIR1"},
      {"a/b/DIR1",     "a/b",      "DIR1"},
      {"a//DIR1",      "a/",       "DIR1"},
      {"../x/",        "../x",     ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const FolderAndName split = SplitHostPath(c.path);
    EXPECT_EQ(split.folder, c.folder);
    EXPECT_EQ(split.name, c.name);
    EXPECT_EQ(JoinHostPath(split.folder, split.name), c.path);
  }
}

// Of names equal ignoring case the exact one wins, else the first in byte
// order, whether or not the folder has been read already.
TEST_F(FolderNamesTest, NamesDifferingOnlyInCaseChooseAsBefore) {
  for (const char* name : {"dIR1", "Dir1", "dir2", "DIR2", "dir3"}) {
    dir_.Write(name, name);
  }
  std::filesystem::create_directory(dir_.path() / "sUB");
  std::filesystem::create_directory(dir_.path() / "Sub");
  dir_.Write("sUB/X", "in sUB");
  dir_.Write("Sub/X", "in Sub");
  struct Case {
    const char* asked;
    const char* read;  // the file whose bytes are read
  };
  // clang-format off
  const Case cases[] = {
      // asked     read
      {"DIR1",     "Dir1"},     // 'D' before 'd'
      {"dir1",     "Dir1"},
      {"dIR1",     "dIR1"},     // exact, though not first in byte order
      {"dir2",     "dir2"},     // exact, though DIR2 comes first
      {"Dir2",     "DIR2"},
      {"DIR3",     "dir3"},
      {"sub/X",    "in Sub"},   // a folder on the path chooses alike
  };
  // clang-format on
  for (bool read_first : {false, true}) {
    if (read_first) ReadFolderOnce();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.asked) + (read_first ? ", folder read" : ""));
      EXPECT_EQ(ReadWhole(c.asked), c.read);
    }
  }
  WriteWhole("DIR1", "rewritten");
  EXPECT_EQ(dir_.Read("Dir1"), "rewritten");
  EXPECT_EQ(dir_.Read("dIR1"), "dIR1");
}

// A folder far larger than one read of its entries is read whole: each of
// its names is found under another case, wherever the folder lists it, and
// a name it lacks is not.
TEST_F(FolderNamesTest, EveryNameOfALargeFolderIsFound) {
  constexpr int kNames = 20000;
  for (int n = 0; n < kNames; ++n) {
    const std::string name = dir_ / ("n" + std::to_string(100000 + n));
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
  }
  std::vector<std::string> listed;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    listed.push_back(entry.path().filename());
  }
  ASSERT_EQ(listed.size(), std::size_t{kNames});
  // The last ones the folder lists, and every hundredth.
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (i % 100 != 0 && i + 10 < listed.size()) continue;
    std::string asked = listed[i];
    asked[0] = 'N';
    ASSERT_EQ(FailureOf([&] {
                files_.OpenInput(kInputFileNumber, dir_ / asked);
                files_.CloseFile(kInputFileNumber);
              }),
              std::nullopt)
        << asked << ", listed " << i + 1 << " of " << kNames;
  }
  EXPECT_FAILURE(files_.OpenInput(kInputFileNumber, dir_ / "N1"),
                 FailureNumber::kFileNotFound);
}

// A header the run created is in the map: written again under another case
// it is rewritten, not made a second time.
TEST_F(FolderNamesTest, HeaderCreatedEarlierInTheRunIsFoundAgain) {
  WriteWhole("DIR1.HED", "first and longer");
  WriteWhole("dir1.hed", "second");
  EXPECT_EQ(EntryCount(), 1u);
  EXPECT_EQ(dir_.Read("DIR1.HED"), "second");
  EXPECT_EQ(ReadWhole("Dir1.Hed"), "second");
}

// The sweep of leftovers looks only at what may be a run's file: a link, a
// folder or a FIFO of the temporary form is none, and is not looked at
// (asked whether its run lives) however many are planted.
TEST_F(FolderNamesTest, OnlyPlainFilesOfTheTemporaryFormMayBeLeftovers) {
  dir_.Write(".DIR1.HED.qav40-11", "a leftover");
  dir_.Write("DIR1.HED", "header");
  const std::filesystem::path folder = dir_.path();
  std::filesystem::create_symlink(folder / "DIR1.HED",
                                  folder / ".DIR1.HED.qav40-12");
  std::filesystem::create_directory(folder / ".DIR1.HED.qav40-13");
  ASSERT_EQ(::mkfifo((folder / ".DIR1.HED.qav40-14").c_str(), 0666), 0);
  FolderNames names;
  names.Read(folder.string(), HostOperation::kOpenForWriting);
  EXPECT_EQ(names.TemporaryNames(folder.string()),
            std::vector<std::string>{".DIR1.HED.qav40-11"});
}

// What another program changes after the folder was read never makes the
// host open or create the wrong file.
TEST_F(FolderNamesTest, FolderChangedDuringTheRunOpensTheRightFile) {
  dir_.Write("dir1.hed", "old");
  dir_.Write("dir2", "old listing");
  WriteWhole("DIR1.HED", "new");  // the folder is read here
  EXPECT_EQ(dir_.Read("dir1.hed"), "new");

  // Renamed to another case: the failed open looks again.
  std::filesystem::rename(dir_.path() / "dir1.hed", dir_.path() / "Dir1.hed");
  WriteWhole("DIR1.HED", "newer");
  EXPECT_EQ(dir_.Read("Dir1.hed"), "newer");
  EXPECT_FALSE(dir_.Exists("dir1.hed"));

  // Made under the exact name since the read: rewritten whole.
  dir_.Write("DIR3.HED", std::string(3000, 'o'));
  WriteWhole("DIR3.HED", "short");
  EXPECT_EQ(dir_.Read("DIR3.HED"), "short");

  std::filesystem::rename(dir_.path() / "dir2", dir_.path() / "DIR2");
  EXPECT_EQ(ReadWhole("Dir2"), "old listing");
  std::filesystem::remove(dir_.path() / "DIR2");
  EXPECT_FAILURE(files_.OpenInput(kInputFileNumber, dir_ / "Dir2"),
                 FailureNumber::kFileNotFound);
  dir_.Write("dIr2", "made later");
  EXPECT_EQ(ReadWhole("DIR2"), "made later");
  EXPECT_EQ(EntryCount(), 3u);  // Dir1.hed, DIR3.HED, dIr2
}

}  // namespace
}  // namespace qav
