// SPDX-License-Identifier: MIT
#include "header/listing_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "tests/support/builders.h"
#include "tests/support/failures.h"
#include "tests/support/fake_host.h"

namespace qav {
namespace {

HeaderConfig OneDirectory(std::string path = "") {
  return HeaderConfigOf({"Utilities"}, std::move(path));
}

struct ScanCase {
  const char* name;
  std::string bytes;
  int count;
  double total;
  std::optional<FailureNumber> failure = std::nullopt;
};

std::vector<ScanCase> ScanCases() {
  using enum FailureNumber;
  std::string many;
  for (int i = 0; i <= 32767; ++i) many += "F\r\n";
  // clang-format off
  return {
      // name                      bytes                                          count total
      {"empty file",               "",                                             0,    0},
      {"no entry lines",           "\r\n%comment  123\r\n   continued    500\r\n",  0,    0},
      {"entries summed",           EntryLine("A.ZIP", "1200") + EntryLine("B.TXT", "34"),  2,    1234},
      {"short entry is size 0",    "SHORT.TXT\r\n",                                1,    0},
      {"letters in the size",      EntryLine("A", "abc"),                              1,    0},
      {"blank-led line with size", "              1000000\r\n" + EntryLine("A", "5"),  1,    5},
      {"TAB first counts",         "\tTAB          77\r\n",                         1,    77},
      {"LF after CR LF counts",    "A             10\r\n\nB             20\r\n",    2,    30},
      {"LF-only line ends",        "A             10\nB             20\n",         1,    10},
      {"fraction",                 EntryLine("A", "12.5") + EntryLine("B", ".25"),         2,    12.75},
      {"thousands comma",          EntryLine("A", "1,200"),                            1,    1},
      {"blanks inside the size",   "A             1 2 3\r\n",                       1,    123},
      {"only 7 size bytes",        "A             12345678\r\n",                    1,    1234567},
      {"1Ah mid-file",             EntryLine("A", "1") + "\x1A" + EntryLine("B", "2"),     1,    1},
      {"NUL shifts the columns",   std::string("A\0             9\r\n", 18),        1,    9},
      {"size type mark",           "A             %\r\n",                          0,    0,    kTypeMismatch},
      {"size beyond a double",     "A             1E400\r\n",                       0,    0,    kOverflow},
      {"sum beyond a double",      "A             9E307\r\n" "B             9E307\r\n",  0, 0, kOverflow},
      {"32768 entry lines",        many,                                           0,    0,    kOverflow},
  };
  // clang-format on
}

TEST(ListingScanTest, CountsEntryLinesAndAddsTheirSizeColumns) {
  for (const ScanCase& c : ScanCases()) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.files["DIR1"] = c.bytes;
    host.read_block_limit = 7;  // lines cross block boundaries everywhere
    LineFiles files(host);
    const HeaderConfig config = OneDirectory();
    if (c.failure) {
      EXPECT_FAILURE(ScanListing(files, config, 1), *c.failure);
      continue;
    }
    const ListingTotals totals = ScanListing(files, config, 1);
    EXPECT_EQ(totals.file_count, c.count);
    EXPECT_EQ(totals.byte_total, c.total);
    EXPECT_EQ(host.OpenCount(), 0u);
  }
}

TEST(ListingScanTest, ListingNameIsPathDirAndNumberWithNothingBetween) {
  FakeHost host;
  HeaderConfig config = OneDirectory("C:\\FILES\\");
  config.directories.push_back({"12", "Twelve"});
  host.files["C:\\FILES\\DIR12"] = EntryLine("A", "3");
  LineFiles files(host);
  EXPECT_EQ(ScanListing(files, config, 2).file_count, 1);
  EXPECT_FAILURE(ScanListing(files, config, 1), FailureNumber::kFileNotFound);
  EXPECT_EQ(host.opened, (std::vector<std::string>{"read C:\\FILES\\DIR12",
                                                   "read C:\\FILES\\DIR1"}));
}

TEST(ListingScanTest, ExactlyTheMostEntryLinesStillCount) {
  std::string bytes;
  for (int i = 0; i < 32767; ++i) bytes += "F             1\r\n";
  FakeHost host;
  host.files["DIR1"] = bytes;
  LineFiles files(host);
  const ListingTotals totals = ScanListing(files, OneDirectory(), 1);
  EXPECT_EQ(totals.file_count, 32767);
  EXPECT_EQ(totals.byte_total, 32767);
}

// A failed size column or total names the listing's line and why.
TEST(ListingScanTest, AFailedEntryNamesItsListingLineAndWhy) {
  const std::string lead = EntryLine("A.ZIP", "1") + "   more\r\n% note\r\n";
  const struct {
    std::string entry;
    const char* diagnostic;
  } cases[] = {
      {EntryLine("B.ZIP", "70000%"),
       "qav40: lists/DIR1 line 4: size column \" 70000%\" is not a whole "
       "number that fits\n"},
      {EntryLine("B.ZIP", "9D999"),
       "qav40: lists/DIR1 line 4: size column \"  9D999\" is beyond the "
       "number range\n"},
      {EntryLine("B.ZIP", "9D307") + EntryLine("C.ZIP", "9D307"),
       "qav40: lists/DIR1 line 5: byte total passes the number range\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    FakeHost host;
    host.files["lists/DIR1"] = lead + c.entry;
    LineFiles files(host);
    const HeaderConfig config = OneDirectory("lists/");
    EXPECT_EQ(DiagnosticOf([&] { ScanListing(files, config, 1); }),
              c.diagnostic);
  }
}

// The scan tests each entry line's head eight bytes at a time: it must
// find every line that the exact rules find (a miss is a trap the run never
// names), and no other.
TEST(ListingScanTest, TheScanMeetsASizeColumnTrapWhereTheRulesFindOne) {
  constexpr std::string_view kBytes = "  1A,\t\xC3\x9C\x81.9";
  std::mt19937 random(30);
  std::uniform_int_distribution<std::size_t> pick(0, kBytes.size() - 1);
  std::uniform_int_distribution<std::size_t> length(1, 24);
  int traps = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string line = "F";
    const std::size_t size = length(random);
    while (line.size() < size) line += kBytes[pick(random)];
    // Mostly lines whose size column the scan reads fast, digits in blanks.
    if (i % 2 == 0 && line.size() >= 21) {
      line.replace(14, 7, "  " + std::to_string(10000 + i % 90000));
      // Some with a UTF-8 character before it, which moves it.
      if (i % 8 == 0) {
        line.replace(1, 13, "NAME.ZIP     ");
        line.replace(1 + i % 13, 2, "\xC3\x9C");
      }
    }
    // Or blanks and digits in any order, which it reads fast too.
    if (i % 4 == 1 && line.size() >= 21) {
      for (std::size_t k = 14; k < 21; ++k) line[k] = " 1 9"[pick(random) % 4];
    }
    // Or a blank column with a number just before or after it.
    if (i % 16 == 3 && line.size() >= 22) {
      line.replace(1, 20, "NAME.ZIP" + std::string(12, ' '));
      line[i % 32 == 3 ? 13 : 21] = '5';
    }
    line += "  02-11-93  a description";
    SCOPED_TRACE(testing::PrintToString(line));
    const bool trap =
        HasMisalignedSizeColumn(line) || HasUtf8BeforeSizeColumn(line);
    traps += trap ? 1 : 0;
    FakeHost host;
    host.files["DIR1"] = line + "\r\n";
    LineFiles files(host);
    const ListingScan scan = ScanListingWithSigns(files, OneDirectory(), 1);
    ASSERT_EQ(scan.signs.size_column, trap);
  }
  EXPECT_GT(traps, 1000);
  EXPECT_LT(traps, 19000);
}

// UTF-8 text before the size column moves it: a character of more than
// one byte that begins in any of columns 1 to 14, and only valid UTF-8.
TEST(ListingScanTest, Utf8BeforeTheSizeColumnIsAnyCharacterUpToColumn14) {
  const struct {
    std::string line;
    bool utf8;
  } kCases[] = {
      {"\xC3\x9C.ZIP         100", true},      // column 1
      {"ABCDEFGHIJKL\xC3\x9C 100", true},      // column 13
      {"ABCDEFGHIJKLM\xC3\x9C  100", true},    // column 14
      {"ABCDEFGHIJKLM\xE2\x80\x93", true},     // column 14, three bytes
      {"ABCDEFGHIJKLMN\xC3\x9C", false},       // column 15: the column's
      {"ABCDEFGHIJKLM\xC3", false},            // cut short
      {"\x9A.ZIP\xC3\x9C        100", false},  // code page 437 text
      {"PLAIN.ZIP         100", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    EXPECT_EQ(HasUtf8BeforeSizeColumn(c.line), c.utf8);
  }
}

TEST(ListingScanTest, TheScanKeepsTheSignsOfLineEndsAndMarks) {
  const struct {
    const char* what;
    std::string bytes;
    std::uint64_t lone_lf_bytes;
    bool byte_order_mark;
    std::int64_t lines_after_end_mark;
  } kCases[] = {
      {"plain", EntryLine("A", "1") + "% note\r\n", 0, false, 0},
      {"LF alone", "A             1\nB             2\n", 2, false, 0},
      {"an LF after CR LF", "A             1\r\n\nB             2\r\n", 1,
       false, 0},
      {"a byte order mark", "\xEF\xBB\xBF" + EntryLine("A", "1"), 0, true, 0},
      {"a 1Ah as the last byte", EntryLine("A", "1") + "\x1A", 0, false, 0},
      {"a 1Ah before line ends and NULs only",
       EntryLine("A", "1") + "\x1A\r\n\r\n" + std::string(1, '\0'), 0, false,
       0},
      {"a 1Ah, then lines and runs of NULs",
       EntryLine("A", "1") + "\x1A" + std::string(200, '\0') + "\r\n" +
           std::string(100, '\0') + "x\r" + std::string(70, '\0') + "\ny\r\n" +
           std::string(130, '\0'),
       0, false, 2},
      {"a 1Ah within a line, lines after it",
       "A             1\x1A"
       "B             2\r\n\r\nC\nD\r\n",
       0, false, 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    host.files["DIR1"] = c.bytes;
    host.read_block_limit = 5;
    LineFiles files(host);
    const ListingScan scan = ScanListingWithSigns(files, OneDirectory(), 1);
    EXPECT_EQ(scan.signs.input.lone_lf_bytes, c.lone_lf_bytes);
    EXPECT_EQ(scan.signs.input.byte_order_mark, c.byte_order_mark);
    EXPECT_EQ(scan.signs.lines_after_end_mark, c.lines_after_end_mark);
    EXPECT_EQ(scan.signs.Any(), c.lone_lf_bytes != 0 || c.byte_order_mark ||
                                    c.lines_after_end_mark != 0);
  }
}

}  // namespace
}  // namespace qav
