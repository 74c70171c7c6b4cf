// SPDX-License-Identifier: MIT
// The seven fixed lines a header is built from: a box of code page 437 line
// drawing, 78 columns wide on screen once the colour codes are laid in, and
// the overlay that places texts into fixed-width fields of its lines. Values
// and colour codes are overlaid on copies of these lines; fields are filled
// from the left and cut to their width, so no line ever changes its length.
#ifndef QAV_HEADER_HEADER_TEMPLATE_H_
#define QAV_HEADER_HEADER_TEMPLATE_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "failure/failure.h"

namespace qav {

inline constexpr int kHeaderLineCount = 7;

// The byte length of each template line, line 1 first.
inline constexpr std::array<int, kHeaderLineCount> kHeaderLineLengths = {
    82, 102, 94, 106, 94, 130, 82};

// The bytes of a header file: every line, and a line end after each but the
// last.
inline constexpr std::size_t kHeaderFileBytes = [] {
  std::size_t bytes = 0;
  for (int length : kHeaderLineLengths)
    bytes += static_cast<std::size_t>(length);
  return bytes + (kHeaderLineCount - 1) * kLineEnd.size();
}();

// The seven template lines, line 1 at index 0, built once on first use.
// Every line has the length that `kHeaderLineLengths` gives it.
const std::array<std::string, kHeaderLineCount>& HeaderTemplate();

// Copies the first min(width, text length, line length - start_column + 1)
// bytes of `text` over `line` from `start_column` (1-based); the rest of the
// field keeps what the line held. A width of 0 or less copies nothing.
// Raises 5 "Illegal function call" when `start_column` lies before column 1
// or past the end of the line.
void OverlayField(std::string& line, int start_column, int width,
                  std::string_view text);

}  // namespace qav

#endif  // QAV_HEADER_HEADER_TEMPLATE_H_
