// SPDX-License-Identifier: MIT
#include "view/text_colours.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "view/ansi_form.h"
#include "view/html_form.h"
#include "view/terminal_form.h"

namespace qav {
namespace {

// The VGA values of the 16 text-mode colours, 0 to F.
constexpr const char* kVgaHex[16] = {"000000", "0000AA", "00AA00", "00AAAA",
                                     "AA0000", "AA00AA", "AA5500", "AAAAAA",
                                     "555555", "5555FF", "55FF55", "55FFFF",
                                     "FF5555", "FF55FF", "FFFF55", "FFFFFF"};

// The ANSI colour number of each of the PC colours 0 to 7.
constexpr int kCgaToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string RgbParameters(int palette_index) {
  unsigned r = 0, g = 0, b = 0;
  std::sscanf(kVgaHex[palette_index], "%2x%2x%2x", &r, &g, &b);
  return std::to_string(r) + ";" + std::to_string(g) + ";" + std::to_string(b);
}

TEST(TextColoursTest, PaletteIsTheVgaOne) {
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(HexColour(kVgaPalette[static_cast<std::size_t>(i)]), kVgaHex[i])
        << i;
  }
}

// Every attribute byte, in every form, with the blink bit read both ways.
TEST(TextColoursTest, EveryAttributeMapsToItsColoursInEveryForm) {
  for (int a = 0; a < 256; ++a) {
    SCOPED_TRACE("attribute " + std::to_string(a));
    const auto attribute = static_cast<TextAttribute>(a);
    const int fg = a & 0x0F;
    const int bg = (a >> 4) & 0x07;
    const bool high = (a & 0x80) != 0;
    const int ice_bg = a >> 4;
    const std::string blink = high ? "5;" : "";

    // ANSI art: the same bytes whichever way the blink bit is read.
    EXPECT_EQ(AnsiArtSgr(attribute),
              "\x1b[0;" + std::string(fg >= 8 ? "1;" : "") + blink + "3" +
                  std::to_string(kCgaToAnsi[fg & 7]) + ";4" +
                  std::to_string(kCgaToAnsi[bg]) + "m");

    // The terminal's 24-bit colours.
    EXPECT_EQ(TerminalSgr(attribute,
                          {TerminalColours::kTrueColour, BlinkBit::kBlink}),
              "\x1b[0;" + blink + "38;2;" + RgbParameters(fg) + ";48;2;" +
                  RgbParameters(bg) + "m");
    EXPECT_EQ(TerminalSgr(attribute, {TerminalColours::kTrueColour,
                                      BlinkBit::kBrightBackground}),
              "\x1b[0;38;2;" + RgbParameters(fg) + ";48;2;" +
                  RgbParameters(ice_bg) + "m");

    // The terminal's 16 colours.
    const int fg16 = (fg >= 8 ? 90 : 30) + kCgaToAnsi[fg & 7];
    EXPECT_EQ(
        TerminalSgr(attribute, {TerminalColours::kSixteen, BlinkBit::kBlink}),
        "\x1b[0;" + blink + std::to_string(fg16) + ";" +
            std::to_string(40 + kCgaToAnsi[bg]) + "m");
    EXPECT_EQ(
        TerminalSgr(attribute,
                    {TerminalColours::kSixteen, BlinkBit::kBrightBackground}),
        "\x1b[0;" + std::to_string(fg16) + ";" +
            std::to_string((ice_bg >= 8 ? 100 : 40) + kCgaToAnsi[ice_bg & 7]) +
            "m");

    // The page's classes.
    EXPECT_EQ(HtmlClasses(attribute, BlinkBit::kBlink),
              "f" + std::to_string(fg) + " b" + std::to_string(bg) +
                  (high ? " k" : ""));
    EXPECT_EQ(HtmlClasses(attribute, BlinkBit::kBrightBackground),
              "f" + std::to_string(fg) + " b" + std::to_string(ice_bg));
  }
}

TEST(HtmlPageTest, ClassesHaveThePaletteColours) {
  const ShownText text = ReadShownText("x");
  const HtmlSection section{"A.HED", &text};
  const std::string page = HtmlPage({&section, 1}, BlinkBit::kBlink);
  for (int i = 0; i < 16; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_NE(page.find(".f" + n + "{color:#" + kVgaHex[i] + "}"),
              std::string::npos)
        << i;
    EXPECT_NE(page.find(".b" + n + "{background:#" + kVgaHex[i] + "}"),
              std::string::npos)
        << i;
  }
}

}  // namespace
}  // namespace qav
