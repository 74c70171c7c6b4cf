// SPDX-License-Identifier: MIT
#include "textio/colour_code.h"

namespace qav {
namespace {

std::optional<int> HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

}  // namespace

std::optional<std::uint8_t> ColourCodeAt(std::string_view text) {
  if (text.size() < kColourCodeBytes || text[0] != '@' || text[1] != 'X') {
    return std::nullopt;
  }
  const std::optional<int> high = HexDigitValue(text[2]);
  const std::optional<int> low = HexDigitValue(text[3]);
  if (!high || !low) return std::nullopt;
  return static_cast<std::uint8_t>(*high * 16 + *low);
}

}  // namespace qav
