#include "header/header_template.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace qav {
namespace {

constexpr std::string_view kOrnament = "\xDC\xDF\xDC\xDF\xDC\xDF\xDC\xDF\xDC";

std::string Columns(std::size_t first, std::size_t count) {
  std::string text = std::to_string(first + 1);
  if (count > 1) text += "-" + std::to_string(first + count);
  return text;
}

std::string HexByte(char byte) {
  constexpr char kHex[] = "0123456789ABCDEF";
  const auto value = static_cast<unsigned char>(byte);
  return {kHex[value >> 4], kHex[value & 0xF]};
}

// Describes `line` as runs of columns, in the notation of the layout table:
// "1-4: 4 blanks; 5: DA; 6-16: 11 x C4; ...", with the nine-byte ornament
// and words of letters named as such.
std::string DescribeRuns(std::string_view line) {
  std::string description;
  std::size_t i = 0;
  while (i < line.size()) {
    if (!description.empty()) description += "; ";
    std::size_t count = 1;
    std::string what;
    if (line.substr(i, kOrnament.size()) == kOrnament) {
      count = kOrnament.size();
      what = "ornament";
    } else if (std::isalpha(static_cast<unsigned char>(line[i]))) {
      while (i + count < line.size() &&
             std::isalpha(static_cast<unsigned char>(line[i + count]))) {
        ++count;
      }
      what = "\"" + std::string(line.substr(i, count)) + "\"";
    } else {
      while (i + count < line.size() && line[i + count] == line[i]) ++count;
      const std::string count_text = std::to_string(count);
      if (line[i] == ' ') {
        what = count_text + (count > 1 ? " blanks" : " blank");
      } else {
        what = (count > 1 ? count_text + " x " : "") + HexByte(line[i]);
      }
    }
    description += Columns(i, count) + ": " + what;
    i += count;
  }
  return description;
}

TEST(HeaderTemplateTest, LinesAreTheRunsOfTheLayoutTable) {
  static constexpr std::string_view kRuns[kHeaderLineCount] = {
      "1-4: 4 blanks; 5: DA; 6-16: 11 x C4; 17: C2; 18-69: 52 x C4; 70: C2; "
      "71-81: 11 x C4; 82: BF",

      "1: B3; 2-6: 5 blanks; 7-15: ornament; 16-20: 5 blanks; 21: B3; "
      "22-81: 60 blanks; 82: B3; 83-87: 5 blanks; 88-96: ornament; "
      "97-101: 5 blanks; 102: B3",

      "1: B3; 2-6: 5 blanks; 7-15: ornament; 16-20: 5 blanks; 21: C3; "
      "22-73: 52 x C4; 74: B4; 75-79: 5 blanks; 80-88: ornament; "
      "89-93: 5 blanks; 94: B3",

      "1: B3; 2-6: 5 blanks; 7-15: ornament; 16-20: 5 blanks; 21: B3; "
      "22-26: 5 blanks; 27-35: \"Directory\"; 36-85: 50 blanks; 86: B3; "
      "87-91: 5 blanks; 92-100: ornament; 101-105: 5 blanks; 106: B3",

      "1: B3; 2-6: 5 blanks; 7-15: ornament; 16-20: 5 blanks; 21: C3; "
      "22-34: 13 x C4; 35: C2; 36-52: 17 x C4; 53: C2; 54-73: 20 x C4; "
      "74: B4; 75-79: 5 blanks; 80-88: ornament; 89-93: 5 blanks; 94: B3",

      "1: B3; 2-6: 5 blanks; 7-15: ornament; 16-20: 5 blanks; 21: B3; "
      "22-26: 5 blanks; 27-31: \"Files\"; 32-46: 15 blanks; 47: B3; "
      "48-52: 5 blanks; 53-57: \"Bytes\"; 58-76: 19 blanks; 77: B3; "
      "78-82: 5 blanks; 83-89: \"Updated\"; 90-109: 20 blanks; 110: B3; "
      "111-115: 5 blanks; 116-124: ornament; 125-129: 5 blanks; 130: B3",

      "1: C0; 2-12: 11 x C4; 13: C1; 14-26: 13 x C4; 27: C1; 28-44: 17 x C4; "
      "45: C1; 46-65: 20 x C4; 66: C1; 67-77: 11 x C4; 78: D9; "
      "79-82: 4 blanks",
  };
  const auto& lines = HeaderTemplate();
  for (int i = 0; i < kHeaderLineCount; ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    const std::string& line = lines[static_cast<std::size_t>(i)];
    EXPECT_EQ(DescribeRuns(line), kRuns[i]);
    EXPECT_EQ(line.size(),
              static_cast<std::size_t>(
                  kHeaderLineLengths[static_cast<std::size_t>(i)]));
  }
}

}  // namespace
}  // namespace qav
