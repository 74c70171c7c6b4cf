#include "textio/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/byte_masks.h"

namespace qav {
namespace {

// True when bytes[from, to) is whole plain passed-over lines: each ends in
// CR LF, begins with a blank or "%", and holds no other CR, LF, NUL or 1Ah.
bool OnlyPlainPassedOverLines(const std::string& bytes, std::size_t from,
                              std::size_t to) {
  std::size_t start = from;
  while (start < to) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos || end + 2 > to) return false;
    const std::string line = bytes.substr(start, end - start);
    if (line.empty() || (line[0] != ' ' && line[0] != '%')) return false;
    if (line.find_first_of(std::string("\r\n\x1A\0", 4)) != std::string::npos) {
      return false;
    }
    start = end + 2;
  }
  return start == to;
}

// Both classifiers must step exactly as far, and never over a line that is
// not plain and passed over.
TEST(LineScanTest, StepsOnlyOverPlainPassedOverLines) {
  const std::vector<std::string> pieces = {"  continued text ",
                                           "% note",
                                           "\r\n",
                                           "\r\n",
                                           "\r\n",
                                           "\r\n",
                                           "ENTRY.ZIP  12",
                                           "\r",
                                           "\n",
                                           "\t",
                                           std::string(1, '\0'),
                                           "\x1A",
                                           "\r\r\n",
                                           std::string(70, ' ')};
  std::mt19937 random(64);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes = " ";
    while (bytes.size() < 20 + random() % 700) {
      const std::size_t pick = random() % 100;
      bytes += pick < 97 ? pieces[pick % 6] : pieces[random() % pieces.size()];
    }
    const std::size_t baseline = StepOverPlainLinesWith<BaselinePlainChunk>(
        bytes.data(), 0, bytes.size(), {' ', '%'});
    SCOPED_TRACE(::testing::PrintToString(bytes));
    ASSERT_TRUE(OnlyPlainPassedOverLines(bytes, 0, baseline)) << baseline;
#if defined(QAV_AVX2_SCAN)
    if (HostHasAvx2()) {
      ASSERT_EQ(
          StepOverPlainLinesAvx2(bytes.data(), 0, bytes.size(), {' ', '%'}),
          baseline);
    }
#endif
  }
}

TEST(LineScanTest, StepsOverLongRunsOfPlainLines) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += "   more about it\r\n";
  const std::size_t plain = bytes.size();
  bytes += "NEXT.ZIP     10\r\n" + std::string(100, ' ');
  EXPECT_GT(StepOverPlainLines(bytes.data(), 0, bytes.size(), {' ', '%'}),
            plain - 200);
  EXPECT_LE(StepOverPlainLines(bytes.data(), 0, bytes.size(), {' ', '%'}),
            plain);
}

TEST(LineScanTest, LeavesLinesOverTheTextRoomToTheReader) {
  const std::string bytes = " " + std::string(kMaxTextBytes + 100, 'x') +
                            "\r\n" + std::string(200, ' ');
  EXPECT_EQ(StepOverPlainLines(bytes.data(), 0, bytes.size(), {' ', '%'}), 0u);
}

}  // namespace
}  // namespace qav
