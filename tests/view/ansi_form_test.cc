// SPDX-License-Identifier: MIT
#include "view/ansi_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"

namespace qav {
namespace {

// A reader of ANSI art as display software reads it: SGR sequences of the
// numbers 0, 1, 5, 30-37 and 40-47, CR LF line ends, the art ending at 1Ah.
// It fails the test on anything else.
ShownText ParseAnsiArt(std::string_view art) {
  static constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  ShownText text;
  std::vector<ShownCell> line;
  TextAttribute attribute = kDefaultAttribute;
  std::size_t at = 0;
  while (at < art.size() && art[at] != kEndOfArt) {
    if (art.substr(at).starts_with("\r\n")) {
      text.AddLine(line);
      line.clear();
      at += 2;
    } else if (art.substr(at).starts_with("\x1b[")) {
      const std::size_t end = art.find('m', at);
      EXPECT_NE(end, std::string_view::npos);
      EXPECT_LE(end - (at + 2), 14u) << "a longer SGR shows as text";
      int number = 0;
      bool bright = false, blink = false;
      for (std::size_t i = at + 2; i <= end; ++i) {
        if (art[i] >= '0' && art[i] <= '9') {
          number = number * 10 + (art[i] - '0');
          continue;
        }
        if (number == 0) {
          attribute = kDefaultAttribute;
        } else if (number == 1) {
          EXPECT_FALSE(bright) << "a repeated 1 adds 8 twice";
          bright = true;
          attribute |= 0x08;
        } else if (number == 5) {
          EXPECT_FALSE(blink) << "a repeated 5 adds 8 twice";
          blink = true;
          attribute |= 0x80;
        } else if (number >= 30 && number <= 37) {
          attribute = static_cast<TextAttribute>((attribute & 0xF8) |
                                                 kAnsiToPc[number - 30]);
        } else if (number >= 40 && number <= 47) {
          attribute = static_cast<TextAttribute>((attribute & 0x8F) |
                                                 kAnsiToPc[number - 40] << 4);
        } else {
          ADD_FAILURE() << "SGR number " << number;
        }
        number = 0;
      }
      at = end + 1;
    } else {
      EXPECT_GE(static_cast<unsigned char>(art[at]), 0x20) << "at " << at;
      line.push_back({art[at], attribute});
      ++at;
    }
  }
  EXPECT_TRUE(line.empty()) << "the last line ends in CR LF";
  return text;
}

std::uint32_t LittleEndian(std::string_view bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(bytes[i]);
  }
  return value;
}

TEST(AnsiFormTest, SampleRoundTripsWithItsSauceRecord) {
  const ShownText header = ReadShownText(ReadFixture("sample_dir7.hed"));
  for (const BlinkBit blink_bit :
       {BlinkBit::kBlink, BlinkBit::kBrightBackground}) {
    const std::string art =
        AnsiForm(header, {"SAMPLE.HED", "19930102", blink_bit});
    EXPECT_EQ(ParseAnsiArt(art), header);

    const std::size_t end = art.find(kEndOfArt);
    ASSERT_EQ(art.size(), end + 1 + kSauceRecordBytes);
    EXPECT_TRUE(art.substr(0, end).ends_with("\r\n\x1b[0m"));
    const std::string_view sauce = std::string_view(art).substr(end + 1);
    EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
    EXPECT_EQ(sauce.substr(7, 35), std::string("SAMPLE.HED").append(25, ' '));
    EXPECT_EQ(sauce.substr(82, 8), "19930102");
    EXPECT_EQ(LittleEndian(sauce.substr(90, 4)), end);  // the art's size
    EXPECT_EQ(sauce[94], 1);                            // character data
    EXPECT_EQ(sauce[95], 1);                            // ANSI
    EXPECT_EQ(LittleEndian(sauce.substr(96, 2)), 78u);  // width
    EXPECT_EQ(LittleEndian(sauce.substr(98, 2)), 7u);   // lines
    EXPECT_EQ(sauce[105], blink_bit == BlinkBit::kBrightBackground ? 1 : 0);
  }
}

TEST(AnsiFormTest, OneSgrAtEachChangeOfColourOnly) {
  const ShownText text = ReadShownText("@X1Fab@X1Fc\r\nd@X8Ee");
  EXPECT_EQ(AnsiForm(text, {"", "", BlinkBit::kBlink}).substr(0, 40),
            "\x1b[0;1;37;44mabc\r\nd\x1b[0;1;5;33;40me\r\n\x1b[0m\x1A");
}

// Neither the text nor the title (a file's name) brings a control byte into
// the art; the title is cleaned byte for byte as the text is.
TEST(AnsiFormTest, ControlBytesOfTheTextAndTitleDoNotReachTheArt) {
  std::string bytes;
  for (int b = 0; b < 0x20; ++b) {
    if (b != '\n' && b != '\r') bytes += static_cast<char>(b);
  }
  const std::string art = AnsiForm(ReadShownText(bytes), {bytes, "", {}});
  EXPECT_EQ(art.substr(0, 12 + bytes.size()),
            "\x1b[0;37;40m " + std::string(bytes.size() - 1, '\xFE') + "\r\n");
  EXPECT_EQ(art.substr(art.size() - kSauceRecordBytes + 7, 35),
            " " + std::string(29, '\xFE') + std::string(5, ' '));

  const std::string name =
      "a\x1b]0;x\x07\x1b[2J\x9b"
      "1m\xc2\x9b";
  const std::string titled = AnsiForm(ReadShownText(name), {name, "", {}});
  const std::string title =
      titled.substr(titled.size() - kSauceRecordBytes + 7, name.size());
  EXPECT_EQ(title,
            "a\xFE]0;x\xFE\xFE[2J\x9b"
            "1m\xc2\x9b");
  EXPECT_EQ(titled.substr(10, name.size()), title);  // as the art shows it
}

}  // namespace
}  // namespace qav
