// The rules by which the dry run finds misaligned size columns and UTF-8
// text, line by line.
#include "app/check_traps.h"

#include <gtest/gtest.h>

#include <string_view>

namespace qav {
namespace {

TEST(CheckTrapsTest, ASizeColumnIsMisalignedOnlyWhereItsTotalIsWrong) {
  struct Case {
    std::string_view line;
    bool misaligned;
  };
  // Columns:          1234567890123456789012
  // clang-format off
  static constexpr Case kCases[] = {
    {"DSKSORT.ZIP     41236  02-11-93  Sorts, by name", false},
    {"A.ZIP         100",                              false},  // left-aligned, line ends
    {"A.ZIP         1234567",                          false},  // fills the column
    {"SHORT",                                          false},  // no size column
    {"A.ZIP          1234567",                         true},   // last digit in 22
    {"LONGNAME.ZIP 1234567",                           true},   // first digit in 14
    {"A.ZIP         12 345",                           true},   // two numbers as one
    {"A.ZIP         12 ",                              false},  // trailing blank
    {"A.ZIP      1,234,567",                           true},   // a comma
    {"A.ZIP\t\t100",                                   true},   // a TAB
    {"A.ZIP           1,234",                         true},   // ... inside the column
    {"A.ZIP          12\t34",                         true},
    {"A.ZIP         123456,",                         true},   // ... in its last column
    {"A.ZIP             100\tnote",                      false},  // TAB after it
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(HasMisalignedSizeColumn(c.line), c.misaligned);
  }
}

TEST(CheckTrapsTest, UTF8TextIsValidAndHoldsAMultiByteSequence) {
  EXPECT_TRUE(IsMultiByteUtf8("Caf\xC3\xA9"));
  EXPECT_TRUE(IsMultiByteUtf8("\xE2\x82\xAC 5"));
  EXPECT_TRUE(IsMultiByteUtf8("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsMultiByteUtf8("plain"));
  EXPECT_FALSE(IsMultiByteUtf8(""));
  EXPECT_FALSE(IsMultiByteUtf8("\xC4\xC4 box"));  // code page 437 lines
  EXPECT_FALSE(IsMultiByteUtf8("Caf\xC3"));       // cut short
  EXPECT_FALSE(IsMultiByteUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(IsMultiByteUtf8("\x82 alone"));
}

TEST(CheckTrapsTest, LinesOfLFAloneAndAByteOrderMarkAreCounted) {
  LineTraps traps;
  CountListingLineTraps("\xEF\xBB\xBF% head\n% more", traps);
  CountListingLineTraps("% A.ZIP         12 345", traps);  // no entry line
  CountListingLineTraps("B.ZIP         12 345", traps);
  CountListingLineTraps("C.ZIP          1234567", traps);
  EXPECT_EQ(traps.lines, 4u);
  EXPECT_EQ(traps.lone_lf_bytes, 1u);
  EXPECT_TRUE(traps.byte_order_mark);
  EXPECT_EQ(traps.misaligned, 2u);
  EXPECT_EQ(traps.first_misaligned, 3u);
  EXPECT_EQ(traps.first_misaligned_text, "B.ZIP         12 345");
  // The mark counts at the start of the file only.
  LineTraps later;
  CountListingLineTraps("% head", later);
  CountListingLineTraps("\xEF\xBB\xBF% second", later);
  EXPECT_FALSE(later.byte_order_mark);
}

TEST(CheckTrapsTest, AShellWordQuotesEveryQuote) {
  EXPECT_EQ(ShellQuoted("DIR1"), "'DIR1'");
  EXPECT_EQ(ShellQuoted("it's $(x)"), "'it'\\''s $(x)'");
}

}  // namespace
}  // namespace qav
