// SPDX-License-Identifier: MIT
// Reading a number out of a text: the one rule by which a configuration line
// or a listing's size column becomes a double.
#ifndef QAV_NUMTEXT_NUMERIC_VALUE_H_
#define QAV_NUMTEXT_NUMERIC_VALUE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qav {

// The number `text` holds, in its decimal form ("- 1 000.5E+2") or its radix
// form ("&H1F", "&O17", "&17"), followed by an optional type mark (% & ! #).
// A text without a number is worth 0. Raises 6 "Overflow" for a magnitude
// beyond the double range and 13 "Type mismatch" for a "%" or "&" mark that
// the number does not fit. The result is always finite.
//
// In brief: spaces, TABs and LFs before the number are skipped; at
// most 255 bytes after them take part (in the radix form: after the prefix).
// In the decimal form spaces, TABs, LFs and CRs are ignored anywhere; the
// first 18 significant digits are used, later ones only move the point, and
// the result is correctly rounded (ties to even). An underflow gives a
// subnormal or a zero of the number's sign; a mantissa of zeros gives +0.
// A radix number whose digits need more than 32 bits ends after the digit
// that overflows and keeps the low 32 bits.
double NumericValue(std::string_view text);

// Texts of at most this many bytes can be read by `SpacedDigitsValue`: their
// digits make a whole number that is exact as a double.
inline constexpr std::size_t kSpacedDigitsBytes = 15;

namespace spaced_digits {

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighBits = kEveryByte * 0x80;

// 80h in each byte of `word` that is zero, and 0 in every other byte.
inline std::uint64_t ZeroBytes(std::uint64_t word) {
  const std::uint64_t low7 = kEveryByte * 0x7F;
  return ~(((word & low7) + low7) | word) & kHighBits;
}

// The value of the eight bytes of `word` (the first the lowest) when they
// are spaces and digits, the spaces all before the digits;
// kNotSpacedDigits for any other word.
inline double RightAlignedValue(std::uint64_t word);

}  // namespace spaced_digits

// What `SpacedDigitsValue` gives a text of any other form.
inline constexpr double kNotSpacedDigits = -1.0;

// The value `NumericValue` gives a text of at most 15 bytes, each a space
// or a digit: its digits read as one whole number, since spaces are ignored
// inside a number ("  1 2" is 12, spaces alone are 0). kNotSpacedDigits for
// any other text. Raises nothing. A listing's size column nearly always has
// this form, so a scan reads it without the general rules; one of seven
// bytes whose spaces all lead is read eight bytes at once.
inline double SpacedDigitsValue(std::string_view text) {
  if (std::endian::native == std::endian::little && text.size() == 7) {
    // A space, then the seven bytes: two loads of four that overlap.
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::memcpy(&first, text.data(), 4);
    std::memcpy(&last, text.data() + 3, 4);
    const std::uint64_t word = std::uint64_t{' '} |
                               (std::uint64_t{first} << 8) |
                               (std::uint64_t{last} << 32);
    const double value = spaced_digits::RightAlignedValue(word);
    if (value != kNotSpacedDigits) return value;
  }
  if (text.size() > kSpacedDigitsBytes) return kNotSpacedDigits;
  std::uint64_t whole = 0;
  for (const char byte : text) {
    if (byte >= '0' && byte <= '9') {
      whole = whole * 10 + static_cast<std::uint64_t>(byte - '0');
    } else if (byte != ' ') {
      return kNotSpacedDigits;
    }
  }
  return static_cast<double>(whole);
}

inline double spaced_digits::RightAlignedValue(std::uint64_t word) {
  const std::uint64_t spaces = ZeroBytes(word ^ (kEveryByte * ' '));
  // The spaces as "0" bytes, which the leading ones are worth.
  const std::uint64_t zeroed = word | (spaces >> 3);
  const bool digits_only = ZeroBytes((zeroed & (kEveryByte * 0xF0)) ^
                                     (kEveryByte * '0')) == kHighBits &&
                           (((zeroed & (kEveryByte * 0x0F)) + kEveryByte * 6) &
                            (kEveryByte * 0x10)) == 0;
  // A space after a digit is ignored, not worth a "0": that text is left
  // to the byte loop.
  const std::uint64_t digits = ~spaces & kHighBits;
  if (!digits_only || (digits != 0 && spaces > (digits & (0 - digits)))) {
    return kNotSpacedDigits;
  }
  // Byte k holds digit k, the first the most significant: pairs, then
  // fours, then all eight are joined.
  std::uint64_t value = zeroed - kEveryByte * '0';
  value = (value * 10 + (value >> 8)) & 0x00FF00FF00FF00FFull;
  value = (value * 100 + (value >> 16)) & 0x0000FFFF0000FFFFull;
  value = (value * 10000 + (value >> 32)) & 0xFFFFFFFFull;
  return static_cast<double>(value);
}

}  // namespace qav

#endif  // QAV_NUMTEXT_NUMERIC_VALUE_H_
