#include <gtest/gtest.h>

#include <string>

#include "tests/support/failures.h"
#include "tests/support/fake_host.h"
#include "textio/line_files.h"
#include "textio/text_limits.h"

namespace qav {
namespace {

TEST(LineWritingTest, SixLinesAndAFinalTextEndWithTheTextsLastByte) {
  FakeHost host;
  LineFiles files(host);
  files.OpenOutput(kOutputFileNumber, "OUT");
  for (int i = 1; i <= 6; ++i) {
    files.WriteLine(kOutputFileNumber, "line" + std::to_string(i));
  }
  files.WriteText(kOutputFileNumber, std::string("@X07\x1A", 5));
  files.CloseFile(kOutputFileNumber);
  EXPECT_EQ(host.files["OUT"],
            std::string("line1\r\nline2\r\nline3\r\nline4\r\nline5\r\nline6\r\n"
                        "@X07\x1A",
                        47));
  EXPECT_EQ(host.OpenCount(), 0u);
}

TEST(LineWritingTest, OldContentsStayUntilTheFirstStoreThenOnlyNewBytes) {
  FakeHost host;
  host.files["OUT"] = std::string(500, 'o');
  LineFiles files(host);
  files.OpenOutput(kOutputFileNumber, "OUT");
  files.WriteLine(kOutputFileNumber, "new");
  EXPECT_EQ(host.files["OUT"], std::string(500, 'o')) << "held back";
  files.CloseAll();
  EXPECT_EQ(host.files["OUT"], "new\r\n");
}

TEST(LineWritingTest, ClosingWithNothingWrittenEmptiesTheFile) {
  FakeHost host;
  host.files["OUT"] = "old";
  LineFiles files(host);
  files.OpenOutput(kOutputFileNumber, "OUT");
  files.CloseFile(kOutputFileNumber);
  EXPECT_EQ(host.files["OUT"], "");
}

TEST(LineWritingTest, LongWritesAreStoredWholeInOrder) {
  FakeHost host;
  LineFiles files(host);
  files.OpenOutput(kOutputFileNumber, "OUT");
  std::string expected;
  for (int i = 0; i < 50; ++i) {
    const std::string text(kWriteBlockSize / 3 + static_cast<std::size_t>(i),
                           static_cast<char>('a' + i % 26));
    files.WriteLine(kOutputFileNumber, text);
    expected += text + "\r\n";
  }
  files.CloseFile(kOutputFileNumber);
  EXPECT_EQ(host.files["OUT"], expected);
}

TEST(LineWritingTest, WritingNeedsAnOutputFile) {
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
