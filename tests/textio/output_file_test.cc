// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "tests/support/failures.h"
#include "tests/support/fake_host.h"
#include "textio/line_files.h"
#include "textio/text_limits.h"

namespace qav {
namespace {

TEST(OutputFileTest, SixLinesAndAFinalTextEndWithTheTextsLastByte) {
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

TEST(OutputFileTest, OldContentsStayUntilTheFirstStoreThenOnlyNewBytes) {
  FakeHost host;
  host.files["OUT"] = std::string(500, 'o');
  LineFiles files(host);
  files.OpenOutput(kOutputFileNumber, "OUT");
  files.WriteLine(kOutputFileNumber, "new");
  EXPECT_EQ(host.files["OUT"], std::string(500, 'o')) << "held back";
  files.CloseAll();
  EXPECT_EQ(host.files["OUT"], "new\r\n");
}

TEST(OutputFileTest, ClosingWithNothingWrittenEmptiesTheFile) {
  FakeHost host;
  host.files["OUT"] = "old";
  LineFiles files(host);
  files.OpenOutput(kOutputFileNumber, "OUT");
  files.CloseFile(kOutputFileNumber);
  EXPECT_EQ(host.files["OUT"], "");
}

TEST(OutputFileTest, LongWritesAreStoredWholeInOrder) {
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

}  // namespace
}  // namespace qav
