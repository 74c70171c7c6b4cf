// SPDX-License-Identifier: MIT
#include "view/shown_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"
#include "view/terminal_form.h"

namespace qav {
namespace {

// The cells of `text` as "byte/attribute" pairs, one line a row, so that a
// failure shows where the colours went wrong.
std::string Cells(const ShownText& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  for (const ShownLine line : text) {
    for (const ShownCell& cell : line) {
      shown += cell.byte;
      shown += '/';
      shown += kDigits[cell.attribute >> 4];
      shown += kDigits[cell.attribute & 0x0F];
      shown += ' ';
    }
    shown += "|\n";
  }
  return shown;
}

TEST(ReadShownTextTest, ColourCodesPickTheAttributeOfTheCellsAfterThem) {
  struct Case {
    const char* bytes;
    const char* cells;
  };
  const Case cases[] = {
      // The text before any code is light grey on black.
      {"ab", "a/07 b/07 |\n"},
      {"@X1Fa@X0eb", "a/1F b/0E |\n"},
      // Either case of hex digit; the code takes no column.
      {"@XaBx@XAbY", "x/AB Y/AB |\n"},
      // A malformed code is shown as it stands, and the colour stays.
      {"@X1Fa@XG1b", "a/1F @/1F X/1F G/1F 1/1F b/1F |\n"},
      {"@x1Fa", "@/07 x/07 1/07 F/07 a/07 |\n"},
      {"a@X1", "a/07 @/07 X/07 1/07 |\n"},
      {"@X", "@/07 X/07 |\n"},
      // The colour in force carries across line ends, CR LF or LF alone.
      {"@X1Fa\r\nb\nc", "a/1F |\nb/1F |\nc/1F |\n"},
      // A lone CR is a character; a final line end gives no empty line.
      {"a\rb\r\n", "a/07 \r/07 b/07 |\n"},
      {"\r\n\r\n", "|\n|\n"},
      {"a\n@X07", "a/07 |\n|\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cells(ReadShownText(c.bytes)), c.cells) << c.bytes;
  }
}

TEST(ReadShownTextTest, SampleHeaderIsTheSevenLinesOfItsBox) {
  const std::string bytes = ReadFixture("sample_dir7.hed");
  const ShownText text = ReadShownText(bytes);
  std::string plain;
  AppendPlainForm(text, plain);
  EXPECT_EQ(plain,
            "┌───────────┬────────────────────────────────────────────────────"
            "┬───────────┐\n"
            "│ ▄▀▄▀▄▀▄▀▄ │ First title                         Second title   "
            "│ ▄▀▄▀▄▀▄▀▄ │\n"
            "│ ▄▀▄▀▄▀▄▀▄ ├────────────────────────────────────────────────────"
            "┤ ▄▀▄▀▄▀▄▀▄ │\n"
            "│ ▄▀▄▀▄▀▄▀▄ │ Directory 7   Utilities                            "
            "│ ▄▀▄▀▄▀▄▀▄ │\n"
            "│ ▄▀▄▀▄▀▄▀▄ ├─────────────┬─────────────────┬────────────────────"
            "┤ ▄▀▄▀▄MWZ▄ │\n"
            "│ ▄▀▄▀▄▀▄▀▄ │ Files  42   │ Bytes  987      │ Updated 01-02-1993 "
            "│ ▄▀▄▀▄▀▄▀▄ │\n"
            "└───────────┴─────────────┴─────────────────┴────────────────────"
            "┴───────────┘\n");
  EXPECT_EQ(text.Width(), 78);
  // Line 7 has no code before its border: it is drawn in the frame colour
  // from the end of line 6.
  ASSERT_EQ(text.LineCount(), 7u);
  const std::vector<ShownLine> lines(text.begin(), text.end());
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5].back().attribute, 0x1F);
  EXPECT_EQ(lines[6].front(), (ShownCell{'\xC0', 0x1F}));
  EXPECT_EQ(lines[6].back(), (ShownCell{'\xD9', 0x1F}));
}

// Line lengths take one byte up to 127 cells and one more for each seven
// bits beyond: each line comes back with its own cells at every width where
// the number of bytes changes, and after lines that take several.
TEST(ShownTextTest, LinesComeBackWithTheirCellsAtEveryLength) {
  const std::size_t kLengths[] = {0,     1,     127,   128,     129, 0,
                                  16383, 16384, 16385, 2097152, 5,   255};
  ShownText text;
  std::size_t cells = 0;
  for (std::size_t i = 0; i < std::size(kLengths); ++i) {
    std::vector<ShownCell> line(kLengths[i]);
    for (std::size_t j = 0; j < line.size(); ++j) {
      line[j] = {static_cast<char>('a' + i), static_cast<TextAttribute>(j)};
    }
    text.AddLine(line);
    cells += line.size();
  }
  EXPECT_EQ(text.LineCount(), std::size(kLengths));
  EXPECT_EQ(text.Width(), 2097152);
  std::size_t i = 0;
  for (const ShownLine line : text) {
    ASSERT_LT(i, std::size(kLengths));
    ASSERT_EQ(line.size(), kLengths[i]) << "line " << i;
    for (std::size_t j = 0; j < line.size(); ++j) {
      ASSERT_EQ(line[j], (ShownCell{static_cast<char>('a' + i),
                                    static_cast<TextAttribute>(j)}))
          << "line " << i << " cell " << j;
    }
    ++i;
  }
  EXPECT_EQ(i, std::size(kLengths));
  EXPECT_EQ(ShownText().begin(), ShownText().end());
}

TEST(TerminalFormTest, ColourIsSetAgainAfterEveryLineEndAndReset) {
  const ShownText text = ReadShownText("@X1Fab@X0Ec\r\nd\r\n\r\n");
  std::string out;
  AppendTerminalForm(text, {TerminalColours::kSixteen, BlinkBit::kBlink}, out);
  EXPECT_EQ(out,
            "\x1b[0;97;44mab\x1b[0;93;40mc\x1b[0m\n"
            "\x1b[0;93;40md\x1b[0m\n"
            "\n");
}

TEST(TerminalFormTest, ControlBytesShowAsTheirGlyphs) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    if (b != '\n') bytes += static_cast<char>(b);
  }
  const ShownText text = ReadShownText(bytes);
  for (const bool coloured : {false, true}) {
    std::string out;
    if (coloured) {
      AppendTerminalForm(text, {}, out);
    } else {
      AppendPlainForm(text, out);
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto c = static_cast<unsigned char>(out[i]);
      if (c == 0x1B) {
        EXPECT_EQ(out[i + 1], '[') << "at " << i;  // only our own SGR
        continue;
      }
      EXPECT_TRUE((c >= 0x20 && c != 0x7F) || c == '\n') << "byte at " << i;
    }
  }
}

}  // namespace
}  // namespace qav
