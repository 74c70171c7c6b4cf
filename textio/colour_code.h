// SPDX-License-Identifier: MIT
// Colour codes: "@X" and two hexadecimal digits, which pick the PC text
// attribute of the bytes after them (the first digit the background, the
// second the foreground). A code takes no column of the text it colours.
#ifndef QAV_TEXTIO_COLOUR_CODE_H_
#define QAV_TEXTIO_COLOUR_CODE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qav {

// The length of a colour code: "@X" and two hexadecimal digits.
inline constexpr std::size_t kColourCodeBytes = 4;

// The attribute byte that the colour code at the start of `text` picks, or
// nothing when `text` does not begin with one. The "X" is a capital; the
// digits may be of either case.
std::optional<std::uint8_t> ColourCodeAt(std::string_view text);

// Whether `code` is a colour code and nothing more.
inline bool IsColourCode(std::string_view code) {
  return code.size() == kColourCodeBytes && ColourCodeAt(code).has_value();
}

}  // namespace qav

#endif  // QAV_TEXTIO_COLOUR_CODE_H_
