// SPDX-License-Identifier: MIT
// Decoding a PNG picture to RGB pixels, for tests that look at pictures.
#ifndef QAV_TESTS_VIEW_PNG_DECODE_H_
#define QAV_TESTS_VIEW_PNG_DECODE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "view/text_colours.h"

namespace qav {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // three bytes a pixel, row after row

  Rgb At(int x, int y) const;
  // "RRGGBB" of the pixel at x, y.
  std::string HexAt(int x, int y) const { return HexColour(At(x, y)); }
};

// The picture in `bytes`; fails the test and gives an empty picture when
// they are not a PNG.
Picture DecodePng(const std::string& bytes);

}  // namespace qav

#endif  // QAV_TESTS_VIEW_PNG_DECODE_H_
