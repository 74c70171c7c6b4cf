// SPDX-License-Identifier: MIT
// The radix form of a number: "&H1F", "&O17", "&17".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "failure/failure.h"
#include "numtext/number_forms.h"

namespace qav {
namespace {

// The digit's value in `base` (8 or 16), or -1.
int RadixDigit(char byte, unsigned base) {
  int digit = -1;
  if (IsDigit(byte)) {
    digit = byte - '0';
  } else if (base == 16 && byte >= 'A' && byte <= 'F') {
    digit = byte - 'A' + 10;
  } else if (base == 16 && byte >= 'a' && byte <= 'f') {
    digit = byte - 'a' + 10;
  }
  return digit < static_cast<int>(base) ? digit : -1;
}

struct RadixNumber {
  bool negative = false;
  bool any_digit = false;
  // The digits' value; once it passes 32 bits the overflowing digit ends
  // the number, and its low 32 bits are kept.
  std::uint64_t digits_value = 0;
  bool beyond_32_bits = false;
  TypeMark mark = TypeMark::kNone;
};

// `window` starts right after the prefix ("&", "&H" or "&O").
RadixNumber ScanRadix(std::string_view window, unsigned base) {
  RadixNumber number;
  std::size_t pos = 0;
  if (pos < window.size() && (window[pos] == '+' || window[pos] == '-')) {
    number.negative = window[pos++] == '-';
  }
  for (; pos < window.size(); ++pos) {
    const int digit = RadixDigit(window[pos], base);
    if (digit < 0) break;
    number.any_digit = true;
    number.digits_value =
        number.digits_value * base + static_cast<unsigned>(digit);
    if (number.digits_value > 0xFFFF'FFFFu) {
      number.beyond_32_bits = true;
      ++pos;
      break;
    }
  }
  number.mark = TypeMarkOf(window, pos);  // no blank is skipped before it
  return number;
}

bool RadixFitsMark(const RadixNumber& number) {
  std::uint64_t limit = 0;
  switch (number.mark) {
    case TypeMark::kInteger:
      limit = number.negative ? 0x8000u : 0xFFFFu;
      break;
    case TypeMark::kLong:
      limit = number.negative ? 0x8000'0000u : 0x7FFF'FFFFu;
      break;
    default:
      return true;
  }
  return number.any_digit && !number.beyond_32_bits &&
         number.digits_value <= limit;
}

// The 32-bit pattern of the digits, negated after a "-": its lower 16 bits
// as a signed 16-bit integer when its upper 16 bits are zero and no "&"
// follows, else all 32 bits as a signed 32-bit integer.
double PatternValue(const RadixNumber& number) {
  auto pattern = static_cast<std::uint32_t>(number.digits_value);
  if (number.negative) pattern = 0u - pattern;
  if ((pattern >> 16) == 0 && number.mark != TypeMark::kLong) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(pattern));
  }
  return static_cast<std::int32_t>(pattern);
}

}  // namespace

double RadixValue(std::string_view after_ampersand) {
  const char letter = after_ampersand.empty() ? '\0' : after_ampersand[0];
  const bool hexadecimal = letter == 'H' || letter == 'h';
  // Any byte but H or O selects base 8 and is not consumed: "&17" is 15.
  const bool octal_letter = letter == 'O' || letter == 'o';
  const std::size_t prefix = hexadecimal || octal_letter ? 1 : 0;
  const RadixNumber number = ScanRadix(
      after_ampersand.substr(prefix, kNumberWindow), hexadecimal ? 16 : 8);
  if (!RadixFitsMark(number)) RaiseFailure(FailureNumber::kTypeMismatch);
  return PatternValue(number);
}

}  // namespace qav
