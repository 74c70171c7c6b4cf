// SPDX-License-Identifier: MIT
#include "header/header_compose.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "header/header_template.h"
#include "tests/support/builders.h"
#include "tests/support/failures.h"
#include "tests/support/fake_host.h"
#include "tests/support/faulty_host.h"
#include "tests/support/fixtures.h"

namespace qav {
namespace {

// Five distinct colour codes, so that a code in a wrong slot shows.
constexpr std::string_view kFrame = "@X1F";
constexpr std::string_view kOrnament = "@X0E";
constexpr std::string_view kTitle = "@X1E";
constexpr std::string_view kValue = "@X1B";
constexpr std::string_view kLabel = "@X1A";
constexpr std::string_view kSampleDate = "01-02-1993";

// Directories 1 to `count` with their number texts and no descriptions; no
// titles and no colour codes.
HeaderConfig ConfigWithDirectories(int count) {
  return HeaderConfigOf(
      std::vector<std::string>(static_cast<std::size_t>(count), ""));
}

// The header of `directory` for listing totals `totals`, planned as a run
// plans them.
HeaderLines ComposeOfTotals(const HeaderConfig& config, int directory,
                            const ListingTotals& totals,
                            std::string_view today_text) {
  return ComposeHeader(config, directory,
                       PlanOfTotals(config, directory, totals), today_text);
}

void SetSampleCodes(HeaderConfig& config) {
  config.frame_colour = kFrame;
  config.ornament_colour = kOrnament;
  config.title_colour = kTitle;
  config.value_colour = kValue;
  config.label_colour = kLabel;
}

HeaderConfig SampleConfig() {
  HeaderConfig config = ConfigWithDirectories(7);
  config.title_text1 = "First title";
  config.title_text2 = "Second title";
  config.directories[6].description = "Utilities";
  SetSampleCodes(config);
  return config;
}

const std::string& LineOf(const HeaderLines& lines, int line) {
  return lines[static_cast<std::size_t>(line - 1)];
}

// The code page 437 bytes of the box and how a UTF-8 terminal draws them.
struct BoxByte {
  unsigned char byte;
  std::string_view utf8;
};
// clang-format off
constexpr BoxByte kBoxBytes[] = {
  // byte  utf8
  {0xB3,   "│"},
  {0xC4,   "─"},
  {0xDA,   "┌"},
  {0xBF,   "┐"},
  {0xC0,   "└"},
  {0xD9,   "┘"},
  {0xC2,   "┬"},
  {0xC1,   "┴"},
  {0xC3,   "├"},
  {0xB4,   "┤"},
  {0xDC,   "▄"},
  {0xDF,   "▀"},
};
// clang-format on

// The line as the screen shows it: every "@X.." code taken out and the box
// bytes written as UTF-8. Other codes stay in.
std::string Drawing(std::string_view line) {
  std::string drawing;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line.substr(i, 2) == "@X") {
      i += 3;
      continue;
    }
    std::string_view shown(&line[i], 1);
    for (const BoxByte& box : kBoxBytes) {
      if (static_cast<unsigned char>(line[i]) == box.byte) shown = box.utf8;
    }
    drawing += shown;
  }
  return drawing;
}

// Screen columns of a UTF-8 text: the bytes that begin a character.
int ScreenColumns(std::string_view utf8) {
  int columns = 0;
  for (char byte : utf8) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++columns;
  }
  return columns;
}

void ExpectTemplateLengths(const HeaderLines& lines) {
  for (int line = 1; line <= kHeaderLineCount; ++line) {
    EXPECT_EQ(LineOf(lines, line).size(), LineOf(HeaderTemplate(), line).size())
        << "line " << line;
  }
}

TEST(ComposeHeaderTest, SampleMatchesTheGoldenFile) {
  const HeaderLines lines =
      ComposeOfTotals(SampleConfig(), 7, {42, 987.0}, kSampleDate);
  // The whole file: lines 1 to 6 each end in CR LF, line 7 has no line end.
  std::string file;
  for (int line = 1; line <= kHeaderLineCount; ++line) {
    file += LineOf(lines, line);
    if (line < kHeaderLineCount) file += "\r\n";
  }
  EXPECT_EQ(file, ReadFixture("sample_dir7.hed"));
}

TEST(ComposeHeaderTest, SampleDrawsTheBoxOnceTheCodesAreOut) {
  // clang-format off
  static constexpr std::string_view kBox[kHeaderLineCount] = {
      "┌───────────┬────────────────────────────────────────────────────┬───────────┐",
      "│ ▄▀▄▀▄▀▄▀▄ │ First title                         Second title   │ ▄▀▄▀▄▀▄▀▄ │",
      "│ ▄▀▄▀▄▀▄▀▄ ├────────────────────────────────────────────────────┤ ▄▀▄▀▄▀▄▀▄ │",
      "│ ▄▀▄▀▄▀▄▀▄ │ Directory 7   Utilities                            │ ▄▀▄▀▄▀▄▀▄ │",
      "│ ▄▀▄▀▄▀▄▀▄ ├─────────────┬─────────────────┬────────────────────┤ ▄▀▄▀▄MWZ▄ │",
      "│ ▄▀▄▀▄▀▄▀▄ │ Files  42   │ Bytes  987      │ Updated 01-02-1993 │ ▄▀▄▀▄▀▄▀▄ │",
      "└───────────┴─────────────┴─────────────────┴────────────────────┴───────────┘",
  };
  // clang-format on
  const HeaderLines lines =
      ComposeOfTotals(SampleConfig(), 7, {42, 987.0}, kSampleDate);
  for (int line = 1; line <= kHeaderLineCount; ++line) {
    SCOPED_TRACE("line " + std::to_string(line));
    const std::string drawing = Drawing(LineOf(lines, line));
    EXPECT_EQ(drawing, kBox[line - 1]);
    EXPECT_EQ(ScreenColumns(drawing), 78);
  }
}

TEST(ComposeHeaderTest, LongTextsAreCutToTheirFields) {
  HeaderConfig config = SampleConfig();
  config.title_text1 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40
  config.title_text2 = "0123456789ABCDEFGHIJ";                      // 20
  config.directories[6].description =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";  // 50
  const HeaderLines lines =
      ComposeOfTotals(config, 7, {42, 987.0}, kSampleDate);
  EXPECT_EQ(Drawing(LineOf(lines, 2)),
            "│ ▄▀▄▀▄▀▄▀▄ │ ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh  0123456789ABCD "
            "│ ▄▀▄▀▄▀▄▀▄ │");
  EXPECT_EQ(Drawing(LineOf(lines, 4)),
            "│ ▄▀▄▀▄▀▄▀▄ │ Directory 7   abcdefghijklmnopqrstuvwxyzABCDEFGHIJ "
            "│ ▄▀▄▀▄▀▄▀▄ │");
  ExpectTemplateLengths(lines);
}

TEST(ComposeHeaderTest, EmptyTextsLeaveTheTemplateBlanks) {
  struct Patch {
    int line;
    int start_column;
    std::string_view bytes;
  };
  // What differs from the template when titles, description and every
  // colour code are empty.
  // clang-format off
  static constexpr Patch kPatches[] = {
    // line  start  bytes
    {4,      37,    "7"},
    {5,      85,    "MWZ"},
    {6,      37,    " 42"},
    {6,      63,    " 987"},
    {6,      95,    "01-02-1993"},
    {7,      79,    "@X07"},
  };
  // clang-format on
  HeaderLines expected = HeaderTemplate();
  for (const Patch& patch : kPatches) {
    expected[static_cast<std::size_t>(patch.line - 1)].replace(
        static_cast<std::size_t>(patch.start_column - 1), patch.bytes.size(),
        patch.bytes);
  }
  const HeaderLines lines =
      ComposeOfTotals(ConfigWithDirectories(7), 7, {42, 987.0}, kSampleDate);
  for (int line = 1; line <= kHeaderLineCount; ++line) {
    EXPECT_EQ(LineOf(lines, line), LineOf(expected, line)) << "line " << line;
  }
}

TEST(ComposeHeaderTest, ShortCodesReplaceOnlyTheirOwnBytes) {
  HeaderConfig config = SampleConfig();
  config.frame_colour = "F";
  config.ornament_colour = "OO";
  config.title_colour = "";
  config.value_colour = "VVV";
  config.label_colour = "LLLL";
  const HeaderLines lines =
      ComposeOfTotals(config, 7, {42, 987.0}, kSampleDate);
  EXPECT_EQ(Drawing(LineOf(lines, 6)),
            "│ OO  ▄▀▄▀▄▀▄▀▄ F   │ LLLLFiles VVV  42   F   "
            "│ LLLLBytes VVV  987      F   "
            "│ LLLLUpdated VVV 01-02-1993 F   "
            "│ OO  ▄▀▄▀▄▀▄▀▄ F   │");
  EXPECT_EQ(LineOf(lines, 2).substr(22, 4), "    ");  // the empty title code
  ExpectTemplateLengths(lines);
}

// With every field as full as it can be, each field and code still lies on
// template blanks and one blank stands before every code but the first
// (line 1, column 1) and the reset code after line 7's corner.
TEST(ComposeHeaderTest, FullFieldsLieOnTemplateBlanks) {
  HeaderConfig config = ConfigWithDirectories(101);
  SetSampleCodes(config);
  config.title_text1 = std::string(60, 'x');
  config.title_text2 = std::string(60, 'x');
  config.directories[100].description = std::string(60, 'x');
  const HeaderLines lines =
      ComposeOfTotals(config, 101, {32767, 999999999.0}, "12-31-1999");

  static constexpr int kCodesOnLine[kHeaderLineCount] = {1, 6, 4, 7, 4, 13, 1};
  for (int line = 1; line <= kHeaderLineCount; ++line) {
    SCOPED_TRACE("line " + std::to_string(line));
    const std::string& composed = LineOf(lines, line);
    const std::string& blank = LineOf(HeaderTemplate(), line);
    ASSERT_EQ(composed.size(), blank.size());
    for (std::size_t i = 0; i < composed.size(); ++i) {
      const bool mark = line == 5 && i + 1 >= 85 && i + 1 <= 87;
      if (composed[i] != blank[i] && !mark) {
        EXPECT_EQ(blank[i], ' ') << "column " << i + 1;
      }
    }
    int codes = 0;
    for (std::size_t at = composed.find("@X"); at != std::string::npos;
         at = composed.find("@X", at + 1)) {
      ++codes;
      if (line > 1 && line < kHeaderLineCount) {
        EXPECT_EQ(composed[at - 1], ' ') << "before column " << at + 1;
      }
    }
    EXPECT_EQ(codes, kCodesOnLine[line - 1]);
  }
  const std::string x34(34, 'x');
  const std::string x14(14, 'x');
  const std::string x36(36, 'x');
  EXPECT_EQ(Drawing(LineOf(lines, 2)),
            "│ ▄▀▄▀▄▀▄▀▄ │ " + x34 + "  " + x14 + " │ ▄▀▄▀▄▀▄▀▄ │");
  EXPECT_EQ(Drawing(LineOf(lines, 4)),
            "│ ▄▀▄▀▄▀▄▀▄ │ Directory 101 " + x36 + " │ ▄▀▄▀▄▀▄▀▄ │");
  EXPECT_EQ(Drawing(LineOf(lines, 6)),
            "│ ▄▀▄▀▄▀▄▀▄ │ Files 32767 │ Bytes 999999999 │ Updated 12-31-1999 "
            "│ ▄▀▄▀▄▀▄▀▄ │");
}

// Every number shows whole, or (past 999,999,999 bytes) in a unit.
TEST(ComposeHeaderTest, NumberFieldsAtTheirBoundaries) {
  struct Case {
    std::string_view name;
    int directory;
    std::int16_t file_count;
    double byte_total;
    int line;
    int start_column;
    std::string_view shown;  // the field and the blank after it
  };
  // clang-format off
  static constexpr Case kCases[] = {
    // name                   dir  files  byte total         line start shown
    {"directory 7",             7,     0, 0.0,               4,   37,   "7   "},
    {"directory 100",         100,     0, 0.0,               4,   37,   "100 "},
    {"directory 101",         101,     0, 0.0,               4,   37,   "101 "},
    {"no entry lines",          1,     0, 0.0,               6,   37,   " 0    "},
    {"count 9999",              1,  9999, 0.0,               6,   37,   " 9999 "},
    {"count 10000",             1, 10000, 0.0,               6,   37,   "10000 "},
    {"count 32767",             1, 32767, 0.0,               6,   37,   "32767 "},
    {"total 0",                 1,     0, 0.0,               6,   63,   " 0        "},
    {"total 99,999,999",        1,     0, 99999999.0,        6,   63,   " 99999999 "},
    {"total 100,000,000",       1,     0, 100000000.0,       6,   63,   "100000000 "},
    {"total 999,999,999",       1,     0, 999999999.0,       6,   63,   "999999999 "},
    {"total 1,000,000,000",     1,     0, 1000000000.0,      6,   63,   " 976563K  "},
    {"total 15,000,000,000",    1,     0, 15000000000.0,     6,   63,   "14648438K "},
    {"fractional total",        1,     0, 1234567.25,        6,   63,   " 1234567  "},
    {"5 TiB",                   1,     0, 5497558138880.0,   6,   63,   " 5242880M "},
    {"exponent-form total",     1,     0, 12345678901234568.0, 6, 63,   "11497809G "},
  };
  // clang-format on
  const HeaderConfig config = ConfigWithDirectories(101);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const HeaderLines lines = ComposeOfTotals(
        config, c.directory, {c.file_count, c.byte_total}, kSampleDate);
    EXPECT_EQ(LineOf(lines, c.line)
                  .substr(static_cast<std::size_t>(c.start_column - 1),
                          c.shown.size()),
              c.shown);
    ExpectTemplateLengths(lines);
  }
}

HeaderConfig TwoDirectories(std::string path) {
  return HeaderConfigOf({"One", "Two"}, std::move(path));
}

const HeaderLines kLines = {"one",  "two", "three",    "four",
                            "five", "six", "seven@X07"};

TEST(HeaderWriterTest, WritesSixLinesWithCrLfAndTheLastWithout) {
  FakeHost host;
  host.files["LISTS/DIR2.HED"] = std::string(1000, 'o');
  LineFiles files(host);
  Console console(host);
  WriteHeader(files, console, TwoDirectories("LISTS/"), 2, kLines);
  EXPECT_EQ(host.files["LISTS/DIR2.HED"],
            "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven@X07");
  EXPECT_EQ(host.standard_output, "Creating & Updating  LISTS/DIR2.HED\r\n");
  EXPECT_EQ(host.OpenCount(), 0u);
}

TEST(HeaderWriterTest, NoConsoleLineWhenTheFileCannotBeOpened) {
  FakeHost base;
  FaultyHost host(base);
  host.FailCall(FileOperation::kOpenForWriting, 1, EACCES);
  LineFiles files(host);
  Console console(host);
  EXPECT_FAILURE(WriteHeader(files, console, TwoDirectories(""), 1, kLines),
                 FailureNumber::kPathFileAccessError);
  EXPECT_EQ(base.standard_output, "");
}

}  // namespace
}  // namespace qav
