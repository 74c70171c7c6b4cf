// SPDX-License-Identifier: MIT
#include "textio/windows1252.h"

#include <array>
#include <cstdint>

#include "platform/wide_text.h"

namespace qav {
namespace {

// The characters of bytes 80h to 9Fh; the bytes from A0h on are the code
// points of their own numbers.
constexpr std::array<std::uint16_t, 32> kHighControls = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000,  // 88-8F
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,  // 98-9F
};

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr unsigned char kCp437SharpS = 0xE1;

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

char32_t Windows1252CodePoint(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  return kHighControls[byte - 0x80];
}

std::string Windows1252AsUtf8(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const char32_t point = Windows1252CodePoint(static_cast<unsigned char>(c));
    AppendUtf8(point == 0 && c != '\0' ? kReplacementCharacter : point, shown);
  }
  return shown;
}

std::size_t Windows1252LetterAt(std::string_view text) {
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0xC0 || byte == kCp437SharpS) continue;
    if (IsAsciiLetter(text[i - 1]) && IsAsciiLetter(text[i + 1])) return i;
  }
  return std::string_view::npos;
}

}  // namespace qav
