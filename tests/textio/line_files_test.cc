// Line files under file numbers: a number names one open file at a time.
#include "textio/line_files.h"

#include <gtest/gtest.h>

#include "tests/support/failures.h"
#include "tests/support/fake_host.h"

namespace qav {
namespace {

TEST(LineFilesTest, FileNumbersMustBeOpenAndFree) {
  FakeHost host;
  host.files["F"] = "A";
  LineFiles files(host);
  EXPECT_FAILURE(files.OpenInput(kInputFileNumber, ""),
                 FailureNumber::kBadFileNameOrNumber);
  EXPECT_FAILURE(files.OpenInput(kInputFileNumber, "MISSING"),
                 FailureNumber::kFileNotFound);
  EXPECT_FAILURE(files.AtEnd(kInputFileNumber),
                 FailureNumber::kBadFileNameOrNumber);
  files.OpenInput(kInputFileNumber, "F");
  EXPECT_FAILURE(files.OpenInput(kInputFileNumber, "F"),
                 FailureNumber::kBadFileNameOrNumber);
  files.CloseFile(kOutputFileNumber);  // not open: nothing happens
  files.CloseFile(kInputFileNumber);
  files.CloseFile(kInputFileNumber);
  files.CloseAll();
  EXPECT_EQ(host.OpenCount(), 0u);
}

TEST(LineFilesTest, WritingNeedsAnOutputFile) {
  FakeHost host;
  host.files["IN"] = "x";
  LineFiles files(host);
  EXPECT_FAILURE(files.WriteLine(kOutputFileNumber, "x"),
                 FailureNumber::kBadFileNameOrNumber);
  files.OpenInput(kInputFileNumber, "IN");
  EXPECT_FAILURE(files.WriteText(kInputFileNumber, "x"),
                 FailureNumber::kBadFileNameOrNumber);
  EXPECT_FAILURE(files.OpenOutput(kOutputFileNumber, ""),
                 FailureNumber::kBadFileNameOrNumber);
}

}  // namespace
}  // namespace qav
