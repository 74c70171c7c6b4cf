// SPDX-License-Identifier: MIT
// The rules by which a run and the dry run find misaligned size columns and
// UTF-8 text, line by line.
#include "app/input_traps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/quoted_text.h"
#include "app/trap_warnings.h"

namespace qav {
namespace {

TEST(InputTrapsTest, ASizeColumnIsMisalignedOnlyWhereItsTotalIsWrong) {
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
    {"ONE.ZIP              5 01-02-93",                true},   // wholly after it
    {"TWO.ZIP     12        01-02-93",                 true},   // wholly before it
    {"TWO.ZIP     12",                                 true},   // ... the line ends
    {"A.ZIP                 01-02-93",                 false},  // no size at all
    {"A.ZIP         ",                                 false},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(HasMisalignedSizeColumn(c.line), c.misaligned);
  }
}

TEST(InputTrapsTest, UTF8TextIsValidAndHoldsAMultiByteSequence) {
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

// Line numbers are an editor's: an LF alone ends a line there.
TEST(InputTrapsTest, TrapsAreCountedByTheLinesAnEditorShows) {
  LineTraps traps;
  traps.listing = true;
  CountLineTraps("\xEF\xBB\xBF% head\n% more", traps);
  CountLineTraps("% A.ZIP         12 345", traps);  // no entry line
  CountLineTraps("B.ZIP         12 345", traps);
  CountLineTraps("C\xC3\x9C.ZIP         1234567 \xE2\x80\x93 dash", traps);
  CountLineTraps("LAST.ZIP        1\n", traps);
  EXPECT_EQ(traps.lines, 5u);
  EXPECT_EQ(traps.lone_lf_bytes, 2u);
  EXPECT_EQ(traps.EditorLines(), 6);  // as wc -l counts: the last LF ends one
  EXPECT_TRUE(traps.byte_order_mark);
  EXPECT_EQ(traps.misaligned, 2u);
  ASSERT_EQ(traps.misaligned_lines.size(), 2u);
  EXPECT_EQ(traps.misaligned_lines[0].line, 4);
  EXPECT_EQ(traps.misaligned_lines[0].text, "B.ZIP         12 345");
  EXPECT_EQ(traps.misaligned_lines[0].moved_by, ColumnMover::kNone);
  EXPECT_EQ(traps.misaligned_lines[1].line, 5);
  EXPECT_EQ(traps.misaligned_lines[1].moved_by, ColumnMover::kUtf8);
  EXPECT_EQ(traps.utf8.numbers, std::vector<std::int64_t>{5});
  ASSERT_EQ(traps.likened.named.size(), 1u);
  EXPECT_EQ(traps.likened.named[0].line, 5);
  EXPECT_EQ(traps.likened.named[0].column, 24);  // characters, not bytes
  EXPECT_EQ(traps.likened.named[0].code_point, 0x2013u);
  EXPECT_EQ(traps.first_not_utf8_line, 0);
}

// Ten misaligned lines are named one by one, then how many more.
TEST(InputTrapsTest, MisalignedLinesAreNamedUpToTenThenCounted) {
  for (const std::size_t count : {kListedTraps, kListedTraps + 1}) {
    LineTraps traps;
    traps.listing = true;
    for (std::size_t i = 0; i < count; ++i)
      CountLineTraps("A.ZIP   1,234", traps);
    const std::vector<std::string> rows = MisalignedLineRows(traps);
    EXPECT_EQ(rows.front(), "line 1: \"A.ZIP   1,234\"");
    EXPECT_EQ(rows[kListedTraps - 1], "line 10: \"A.ZIP   1,234\"");
    if (count == kListedTraps) {
      EXPECT_EQ(rows.size(), kListedTraps);
    } else {
      EXPECT_EQ(rows.back(), "and 1 line more");
    }
  }
}

// The warning of each kind of trap, for the lines a run reads: what it
// must say of them, as an editor shows the file.
TEST(InputTrapsTest, EachWarningSaysWhatAnEditorShows) {
  const std::string dash = "\xE2\x80\x93";  // U+2013, which 437 lacks
  const std::string e = "\xC3\xA9";
  const std::vector<std::string> eleven(11, "caf" + e);
  const struct {
    const char* what;
    std::vector<std::string> lines;  // as a run reads them
    TrapKind kind;
    std::string says;
  } kCases[] = {
      {"LF alone, the last line without one",
       {"A\nB"},
       TrapKind::kLineEnds,
       "read as one line where an editor shows 2 lines;"},
      {"LF alone, the last line with one",
       {"A\nB\nC\n"},
       TrapKind::kLineEnds,
       "read as one line where an editor shows 3 lines;"},
      {"LF alone among CR LF",
       {"A\nB", "C"},
       TrapKind::kLineEnds,
       "1 of its 3 lines end in LF alone"},
      {"bytes that are no UTF-8 on two lines",
       {"\x82 first", "caf" + e, "\x81 second"},
       TrapKind::kUtf8,
       "(the first in line 1)"},
      {"UTF-8 on two lines",
       {"a", "caf" + e, "b", "c", "caf" + e},
       TrapKind::kUtf8,
       "UTF-8 text in lines 2 and 5:"},
      {"UTF-8 on three lines",
       {"a", "caf" + e, "b", "c", e, "d", "f", "g", e},
       TrapKind::kUtf8,
       "UTF-8 text in lines 2, 5 and 9:"},
      {"UTF-8 on eleven lines", eleven, TrapKind::kUtf8,
       "UTF-8 text in lines 1, 2, 3, 4, 5, 6, 7, 8, 9 and 10, and 1 more:"},
      {"a byte order mark and UTF-8",
       {"\xEF\xBB\xBF"
        "caf" +
        e},
       TrapKind::kUtf8,
       "write the file in code page 437, without its byte order mark"},
      {"a character after an LF alone",
       {"A\n" + dash + "B"},
       TrapKind::kUtf8,
       "line 2, column 1: U+2013"},
      {"a character after a byte order mark",
       {"\xEF\xBB\xBF" + dash},
       TrapKind::kUtf8,
       "line 1, column 1: U+2013"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    LineTraps traps;
    for (const std::string& line : c.lines) CountLineTraps(line, traps);
    std::string text;
    for (const TrapWarning& warning :
         LineTrapWarnings(traps, "F", CommandShell::kPosix)) {
      if (warning.kind == c.kind) text = warning.text;
    }
    EXPECT_TRUE(text.find(c.says) != std::string::npos)
        << "not saying: " << c.says << "\nthe warning: " << text;
  }
}

TEST(InputTrapsTest, AShellWordQuotesEveryQuote) {
  EXPECT_EQ(ShellQuoted("DIR1"), "'DIR1'");
  EXPECT_EQ(ShellQuoted("it's $(x)"), "'it'\\''s $(x)'");
}

}  // namespace
// A byte order mark counts at the start of the file only.
TEST(InputTrapsTest, AByteOrderMarkCountsOnTheFirstLineOnly) {
  LineTraps later;
  later.listing = true;
  CountLineTraps("% head", later);
  CountLineTraps("\xEF\xBB\xBF% second", later);
  EXPECT_FALSE(later.byte_order_mark);
}

}  // namespace qav
