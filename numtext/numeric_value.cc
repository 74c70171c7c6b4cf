// SPDX-License-Identifier: MIT
#include "numtext/numeric_value.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "failure/failure.h"
#include "failure/service_call.h"
#include "numtext/number_forms.h"

namespace qav {
namespace {

// ---- The decimal form: "- 1 000.5E+2" ------------------------------------

// Of the mantissa's digits from the first non-zero one on, this many are used.
constexpr int kUsedDigits = 18;
// An exponent's digits saturate at this magnitude.
constexpr int kExponentLimit = 32767;
// The decimal exponent of the leading digit beyond which a value surely
// overflows (it is at least 10^310) or surely rounds to zero (below 10^-400).
// Between them from_chars decides, on an exponent that stays small.
constexpr int kSurelyOverflows = 309;
constexpr int kSurelyUnderflows = -400;

// Blanks ignored anywhere inside a decimal-form number.
bool IsIgnoredBlank(char byte) { return IsLeadingBlank(byte) || byte == '\r'; }

struct DecimalNumber {
  bool negative = false;
  bool any_digit = false;
  bool has_point = false;
  bool has_exponent_letter = false;
  // The used digits, from the first non-zero one; none for a zero mantissa.
  char digits[kUsedDigits] = {};
  int digit_count = 0;
  // The value is digits × 10^(scale + exponent).
  int scale = 0;
  int exponent = 0;
  TypeMark mark = TypeMark::kNone;
};

class DecimalScanner {
 public:
  explicit DecimalScanner(std::string_view window) : window_(window) {}

  DecimalNumber Scan() {
    number_.negative = TakeSign();
    ScanMantissa();
    ScanExponent();
    SkipBlanks();
    number_.mark = TypeMarkOf(window_, pos_);
    return number_;
  }

 private:
  void SkipBlanks() {
    while (pos_ < window_.size() && IsIgnoredBlank(window_[pos_])) ++pos_;
  }

  // Skips blanks, then consumes `byte` if it comes next.
  bool Take(char byte) {
    SkipBlanks();
    if (pos_ >= window_.size() || window_[pos_] != byte) return false;
    ++pos_;
    return true;
  }

  // Consumes an optional "+" or "-"; true for "-".
  bool TakeSign() {
    if (Take('-')) return true;
    Take('+');
    return false;
  }

  // Skips blanks, then consumes and gives the next byte if it is a digit.
  int TakeDigit() {
    SkipBlanks();
    if (pos_ >= window_.size() || !IsDigit(window_[pos_])) return -1;
    return window_[pos_++] - '0';
  }

  void ScanMantissa() {
    for (;;) {
      const int digit = TakeDigit();
      if (digit >= 0) {
        AddMantissaDigit(digit);
      } else if (!number_.has_point && Take('.')) {
        number_.has_point = true;
      } else {
        return;  // a second "." or any other byte ends the mantissa
      }
    }
  }

  void AddMantissaDigit(int digit) {
    DecimalNumber& n = number_;
    n.any_digit = true;
    if (n.digit_count == 0 && digit == 0) {  // a leading zero
      if (n.has_point) --n.scale;
    } else if (n.digit_count < kUsedDigits) {
      n.digits[n.digit_count++] = static_cast<char>('0' + digit);
      if (n.has_point) --n.scale;
    } else if (!n.has_point) {
      ++n.scale;  // dropped without rounding, but it still moves the point
    }
  }

  void ScanExponent() {
    SkipBlanks();
    if (pos_ >= window_.size()) return;
    const char letter = window_[pos_];
    if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') {
      return;
    }
    ++pos_;  // the letter belongs to the number even without digits
    number_.has_exponent_letter = true;
    const bool negative = TakeSign();
    int magnitude = 0;
    for (int digit = TakeDigit(); digit >= 0; digit = TakeDigit()) {
      magnitude = std::min(magnitude * 10 + digit, kExponentLimit);
    }
    number_.exponent = negative ? -magnitude : magnitude;
  }

  std::string_view window_;
  std::size_t pos_ = 0;
  DecimalNumber number_;
};

// The whole-number value of a mantissa without point or exponent, when it has
// at most 10 digits (anything longer fits neither "%" nor "&").
bool SmallWholeValue(const DecimalNumber& number, std::int64_t* value) {
  if (number.digit_count + number.scale > 10) return false;
  std::int64_t magnitude = 0;
  for (int i = 0; i < number.digit_count; ++i) {
    magnitude = magnitude * 10 + (number.digits[i] - '0');
  }
  for (int i = 0; i < number.scale; ++i) magnitude *= 10;
  *value = number.negative ? -magnitude : magnitude;
  return true;
}

bool DecimalFitsMark(const DecimalNumber& number) {
  std::int64_t low = 0;
  std::int64_t high = 0;
  switch (number.mark) {
    case TypeMark::kInteger:
      low = -32768;
      high = 32767;
      break;
    case TypeMark::kLong:
      low = -2147483648LL;
      high = 2147483647LL;
      break;
    default:
      return true;
  }
  std::int64_t value = 0;
  return number.any_digit && !number.has_point && !number.has_exponent_letter &&
         SmallWholeValue(number, &value) && value >= low && value <= high;
}

// The used digits at their places, rounded once to the nearest double.
// Raises 6 "Overflow" from 2^1024 - 2^970 on; a tiny value gives a subnormal
// or zero.
double DecimalMagnitude(const DecimalNumber& number) {
  const int power = number.scale + number.exponent;
  const int leading_power = number.digit_count - 1 + power;
  if (leading_power > kSurelyOverflows) RaiseFailure(FailureNumber::kOverflow);
  if (leading_power < kSurelyUnderflows) return 0.0;
  // A whole number below 10^15 is exact as a double: no rounding to do.
  if (power >= 0 && leading_power < kExactWholeDigits) {
    std::int64_t whole = 0;
    for (int i = 0; i < number.digit_count; ++i) {
      whole = whole * 10 + (number.digits[i] - '0');
    }
    for (int i = 0; i < power; ++i) whole *= 10;
    return static_cast<double>(whole);
  }

  // "<digits>e<power>": at most 18 + 1 + 5 bytes.
  char text[32];
  char* end = std::copy_n(number.digits, number.digit_count, text);
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, power).ptr;
  double magnitude = 0.0;
  const auto result =
      std::from_chars(text, end, magnitude, std::chars_format::scientific);
  if (result.ec == std::errc::result_out_of_range) {
    // Reported both for rounding to infinity and for rounding to zero.
    if (leading_power < 0) return 0.0;
    RaiseFailure(FailureNumber::kOverflow);
  }
  return magnitude;
}

double DecimalValue(std::string_view window) {
  const DecimalNumber number = DecimalScanner(window).Scan();
  // The type mark is tested before the magnitude: "1E999%" is 13.
  if (!DecimalFitsMark(number)) RaiseFailure(FailureNumber::kTypeMismatch);
  if (number.digit_count == 0) return 0.0;  // no digit, or zeros only
  const double magnitude = DecimalMagnitude(number);
  return number.negative ? -magnitude : magnitude;
}

// ---- A short run of digits ------------------------------------------------

// The value of a text that is only blanks around one run of at most 15
// digits, the common size column; nothing for any other text. Every rule
// gives such a text its whole number, exactly.
std::optional<double> ShortDigitRunValue(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  const std::size_t first_digit = at;
  std::int64_t whole = 0;
  while (at < text.size() && IsDigit(text[at])) {
    whole = whole * 10 + (text[at++] - '0');
    if (at - first_digit > kExactWholeDigits) return std::nullopt;
  }
  if (at == first_digit) return std::nullopt;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at != text.size()) return std::nullopt;
  return static_cast<double>(whole);
}

}  // namespace

[[gnu::noinline]] double NumericValue(std::string_view text) {
  const ServiceCall call(__builtin_return_address(0));
  if (text.size() <= kNumberWindow) {
    if (const std::optional<double> plain = ShortDigitRunValue(text)) {
      return *plain;
    }
  }
  std::size_t start = 0;
  while (start < text.size() && IsLeadingBlank(text[start])) ++start;
  if (start < text.size() && text[start] == '&') {
    return RadixValue(text.substr(start + 1));
  }
  return DecimalValue(text.substr(start, kNumberWindow));
}

}  // namespace qav
