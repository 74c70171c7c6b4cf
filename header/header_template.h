// The seven fixed lines a header is built from: a box of code page 437 line
// drawing, 78 columns wide on screen once the colour codes are laid in. Values
// and colour codes are overlaid on copies of these lines; no line ever changes
// its length.
#ifndef QAV_HEADER_HEADER_TEMPLATE_H_
#define QAV_HEADER_HEADER_TEMPLATE_H_

#include <array>
#include <cstddef>
#include <string>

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

}  // namespace qav

#endif  // QAV_HEADER_HEADER_TEMPLATE_H_
