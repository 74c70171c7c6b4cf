// SPDX-License-Identifier: MIT
// A header as a picture, drawn with a code page 437 bitmap font of 8 x 16
// pixels from the header's ANSI-art form.
#ifndef QAV_VIEW_PNG_FORM_H_
#define QAV_VIEW_PNG_FORM_H_

#include <string>
#include <string_view>

#include "view/text_colours.h"

namespace qav {

// The width in pixels of one character cell: the font's 8, or 9 with the
// ninth column blank (a copy of the eighth for the line-drawing
// characters C0 to DF), as on a VGA text screen.
enum class CellWidth { kEight = 8, kNine = 9 };

// How many times larger than its cells the picture is drawn, each pixel
// becoming a square of `scale` x `scale`.
inline constexpr int kLeastScale = 1;
inline constexpr int kMostScale = 8;

struct PngOptions {
  CellWidth cell_width = CellWidth::kEight;
  BlinkBit blink_bit = BlinkBit::kBlink;
  int scale = kLeastScale;  // kLeastScale to kMostScale
};

// True when this build can draw pictures.
bool PngFormAvailable();

// The PNG picture of `ansi_form` (as `AnsiForm` makes it), `columns` cells
// wide and `lines` tall: columns x cell width by lines x 16 pixels, times
// the scale. Raises a viewer failure when the picture cannot be drawn (a
// size `CheckPictureSize` refuses, checked before anything is drawn; a
// drawing the library refuses or leaves empty), or when this build cannot
// draw. What the library writes to standard error itself is kept from the
// user.
// REQUIRES: `columns` is the widest line of the art, at least 1, and
// `lines` its number of lines.
std::string PngPicture(std::string_view ansi_form, int columns,
                       std::size_t lines, const PngOptions& options);

}  // namespace qav

#endif  // QAV_VIEW_PNG_FORM_H_
