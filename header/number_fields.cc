// SPDX-License-Identifier: MIT
#include "header/number_fields.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "numtext/double_text.h"
#include "numtext/int16.h"

namespace qav {
namespace {

constexpr char kSignBlank = ' ';
constexpr char kPoint = '.';
constexpr char kExponentLetter = 'D';

// The most significant digits a number text shows.
constexpr std::size_t kMostMantissaDigits = 16;

// A scaled total this large can never fit a field; keeps the cast in range.
constexpr double kScaledTooWide = 1e15;

std::size_t Width(int columns) { return static_cast<std::size_t>(columns); }

// `text` when it fits `width`, else `text` without the blank of its sign
// position when that makes it fit.
std::optional<std::string> FitWithSign(const std::string& text, int width) {
  if (text.size() <= Width(width)) return text;
  const std::string_view unsigned_text = WithoutSignBlank(text);
  if (unsigned_text.size() <= Width(width)) return std::string(unsigned_text);
  return std::nullopt;
}

// The first `width` bytes of a fixed-notation text whose sign position and
// whole digits fit, so that only fraction digits are lost; not when no
// digit but zeros would be left, which would show a different number.
std::optional<std::string> CutFraction(const std::string& text, int width) {
  if (text.find(kExponentLetter) != std::string::npos) return std::nullopt;
  const std::size_t whole_end = text.find(kPoint);
  if (whole_end == std::string::npos || whole_end > Width(width)) {
    return std::nullopt;
  }
  std::string cut = text.substr(0, Width(width));
  if (cut.find_first_of("123456789") == std::string::npos) return std::nullopt;
  if (cut.back() == kPoint) cut.pop_back();
  return cut;
}

// The total in the first unit whose text fits `width`, and that unit.
std::optional<FittedByteTotal> ScaleToUnit(double byte_total, int width) {
  for (const ByteUnit& unit : kByteUnits) {
    // Dividing by a power of two is exact; std::round takes halves away
    // from zero.
    const double scaled = std::round(byte_total / unit.bytes);
    const double magnitude = std::fabs(scaled);
    // A total that rounds to 0 in a unit is shown in exponent form.
    if (magnitude < 1.0) return std::nullopt;
    if (magnitude >= kScaledTooWide) continue;
    char digits[24];
    const auto whole = static_cast<std::int64_t>(magnitude);
    char* end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
    std::string text(1, scaled < 0 ? '-' : kSignBlank);
    text.append(digits, end);
    text += unit.letter;
    if (auto fitted = FitWithSign(text, width)) {
      return FittedByteTotal{*fitted, ByteTotalForm::kInUnit, &unit};
    }
  }
  return std::nullopt;
}

// The significant digits of a magnitude and the power of ten of the first:
// magnitude = d.ddd... x 10^exponent.
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};

// Every digit of `magnitude` (finite, > 0): no double has more than 767
// significant digits, so the text is exact.
DecimalDigits ExactDigits(double magnitude) {
  constexpr int kExactPlaces = 780;
  char text[kExactPlaces + 16];
  const char* end = std::to_chars(text, text + sizeof text, magnitude,
                                  std::chars_format::scientific, kExactPlaces)
                        .ptr;
  const std::string_view all(text, static_cast<std::size_t>(end - text));
  const std::size_t e = all.find('e');
  DecimalDigits exact;
  exact.digits = std::string(1, all[0]) + std::string(all.substr(2, e - 2));
  std::from_chars(all.data() + e + (all[e + 1] == '+' ? 2 : 1),
                  all.data() + all.size(), exact.exponent);
  return exact;
}

// `exact` rounded to `count` significant digits, halves away from zero (the
// exact digits decide a half), without trailing zeros; a carry out of the
// first digit moves the exponent.
DecimalDigits RoundToDigits(const DecimalDigits& exact, std::size_t count) {
  DecimalDigits rounded = exact;
  if (rounded.digits.size() > count) {
    const bool up = rounded.digits[count] >= '5';
    rounded.digits.resize(count);
    std::size_t i = count;
    for (; up && i > 0 && rounded.digits[i - 1] == '9'; --i) {
      rounded.digits[i - 1] = '0';
    }
    if (up && i == 0) {
      rounded.digits.insert(0, 1, '1');
      rounded.digits.pop_back();
      ++rounded.exponent;
    } else if (up) {
      ++rounded.digits[i - 1];
    }
  }
  rounded.digits.erase(rounded.digits.find_last_not_of('0') + 1);
  return rounded;
}

// The sign position, the first digit, a point and the further digits if
// any, "D", the exponent's sign and its digits: " 1.2D-17".
std::string ExponentText(bool negative, const DecimalDigits& d) {
  std::string text(1, negative ? '-' : kSignBlank);
  text += d.digits[0];
  if (d.digits.size() > 1) {
    text += kPoint;
    text.append(d.digits, 1);
  }
  text += kExponentLetter;
  text += d.exponent < 0 ? '-' : '+';
  text += std::to_string(d.exponent < 0 ? -d.exponent : d.exponent);
  return text;
}

// The total in exponent form with as many mantissa digits as fit `width`.
// REQUIRES: `byte_total` is finite and not zero.
std::string FitExponentForm(double byte_total, int width) {
  const DecimalDigits exact = ExactDigits(std::fabs(byte_total));
  for (std::size_t count = kMostMantissaDigits; count > 1; --count) {
    const std::string text =
        ExponentText(byte_total < 0, RoundToDigits(exact, count));
    if (auto fitted = FitWithSign(text, width)) return *fitted;
  }
  // One digit always fits: "-5D-324" is the longest such text.
  return ExponentText(byte_total < 0, RoundToDigits(exact, 1));
}

}  // namespace

std::string FileCountField(std::int16_t file_count) {
  const std::string text = Int16Text(file_count);
  if (auto fitted = FitWithSign(text, kFileCountWidth)) return *fitted;
  return text.substr(0, Width(kFileCountWidth));
}

FittedByteTotal FitByteTotal(double byte_total) {
  const std::string text = DoubleText(byte_total);
  if (auto fitted = FitWithSign(text, kByteTotalWidth)) {
    return {*fitted, ByteTotalForm::kAsWritten};
  }
  if (auto cut = CutFraction(text, kByteTotalWidth)) {
    return {*cut, ByteTotalForm::kFractionCut};
  }
  if (auto scaled = ScaleToUnit(byte_total, kByteTotalWidth)) return *scaled;
  return {FitExponentForm(byte_total, kByteTotalWidth),
          ByteTotalForm::kExponentForm};
}

std::string ByteTotalField(double byte_total) {
  return FitByteTotal(byte_total).text;
}

}  // namespace qav
