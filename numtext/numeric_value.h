// Reading a number out of a text: the one rule by which a configuration line
// or a listing's size column becomes a double.
#ifndef QAV_NUMTEXT_NUMERIC_VALUE_H_
#define QAV_NUMTEXT_NUMERIC_VALUE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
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

// The value `NumericValue` gives a text of at most 15 bytes, each a space
// or a digit: its digits read as one whole number, since spaces are ignored
// inside a number ("  1 2" is 12, spaces alone are 0). Nothing for any
// other text. Raises nothing. A listing's size column nearly always has
// this form, so a scan reads it without the general rules.
inline std::optional<double> SpacedDigitsValue(std::string_view text) {
  if (text.size() > kSpacedDigitsBytes) return std::nullopt;
  std::uint64_t whole = 0;
  for (const char byte : text) {
    if (byte >= '0' && byte <= '9') {
      whole = whole * 10 + static_cast<std::uint64_t>(byte - '0');
    } else if (byte != ' ') {
      return std::nullopt;
    }
  }
  return static_cast<double>(whole);
}

}  // namespace qav

#endif  // QAV_NUMTEXT_NUMERIC_VALUE_H_
