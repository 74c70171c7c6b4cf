// SPDX-License-Identifier: MIT
// The colours a PC text attribute selects: the 16 colours of the classic
// text mode with their VGA values, and how each display form names them.
#ifndef QAV_VIEW_TEXT_COLOURS_H_
#define QAV_VIEW_TEXT_COLOURS_H_

#include <array>
#include <cstdint>
#include <string>

#include "view/shown_text.h"

namespace qav {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  bool operator==(const Rgb&) const = default;
};

// The text-mode colours 0 to 15 in their order on the PC: black, blue,
// green, cyan, red, magenta, brown, light grey, then the bright eight.
extern const std::array<Rgb, 16> kVgaPalette;

// How the high bit of an attribute is read.
enum class BlinkBit {
  kBlink,             // blinking foreground, background 0 to 7
  kBrightBackground,  // no blinking, background 0 to 15 ("iCE" colours)
};

// What an attribute shows: palette indexes 0 to 15 and blinking.
struct CellColours {
  int foreground = 7;
  int background = 0;
  bool blink = false;
};

CellColours ColoursOf(TextAttribute attribute, BlinkBit blink_bit);

// The ANSI colour number (0 to 7: black, red, green, yellow, blue, magenta,
// cyan, white) of the PC colour `pc_colour` (0 to 7); the two orders differ
// in that red and blue trade places.
int AnsiColourNumber(int pc_colour);

// "RRGGBB" in uppercase hexadecimal.
std::string HexColour(Rgb rgb);

}  // namespace qav

#endif  // QAV_VIEW_TEXT_COLOURS_H_
