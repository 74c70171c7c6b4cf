// SPDX-License-Identifier: MIT
#include "view/text_colours.h"

namespace qav {

const std::array<Rgb, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

CellColours ColoursOf(TextAttribute attribute, BlinkBit blink_bit) {
  CellColours colours;
  colours.foreground = attribute & 0x0F;
  if (blink_bit == BlinkBit::kBrightBackground) {
    colours.background = attribute >> 4;
  } else {
    colours.background = (attribute >> 4) & 0x07;
    colours.blink = (attribute & 0x80) != 0;
  }
  return colours;
}

int AnsiColourNumber(int pc_colour) {
  static constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsiOfPc[pc_colour & 7];
}

std::string HexColour(Rgb rgb) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const std::uint8_t part : {rgb.red, rgb.green, rgb.blue}) {
    text += kDigits[part >> 4];
    text += kDigits[part & 0x0F];
  }
  return text;
}

}  // namespace qav
