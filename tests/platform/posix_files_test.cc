// The host's file services against real file-system states in a scratch
// folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/posix_host.h"
#include "tests/support/failures.h"
#include "tests/support/scratch_dir.h"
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

TEST_F(PosixFilesTest, BackslashesAndMappedDrivesNameHostPaths) {
  std::filesystem::create_directory(dir_.path() / "LISTS");
  dir_.Write("LISTS/DIR1", "one\r\ntwo");
  EXPECT_EQ(ReadWhole("D:\\LISTS\\DIR1"), "one|two|");
  EXPECT_EQ(ReadWhole("d:LISTS\\DIR1"), "one|two|");
  EXPECT_EQ(ReadWhole(dir_ / "LISTS\\DIR1"), "one|two|");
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

}  // namespace
}  // namespace qav
