// SPDX-License-Identifier: MIT
#include "numtext/double_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace qav {
namespace {

constexpr int kSignificantDigits = 16;
// Digits asked of to_chars beyond the 16th. It rounds correctly at its last
// digit, so digits 1 to 17 are the exact value's unless that value lies
// within 10^-40 (relative) of a rounding boundary, where either 16th digit
// is right.
constexpr int kGuardDigits = 25;
// Fixed notation holds while no digit stands more than this many places
// before or after the point.
constexpr int kFixedPlaces = 16;

// The magnitude as 0.d1…dc × 10^point, with 1 <= c <= 16 and dc != '0'.
struct Digits {
  std::string digits;
  int point = 1;
};

// Adds one unit in the last place of `d`, carrying through the nines.
void RoundUp(Digits* d) {
  std::size_t i = d->digits.size();
  while (i > 0 && d->digits[i - 1] == '9') d->digits[--i] = '0';
  if (i > 0) {
    ++d->digits[i - 1];
  } else {  // 9…9 becomes 10…0: one more place before the point
    d->digits.insert(0, 1, '1');
    d->digits.pop_back();
    ++d->point;
  }
}

// Rounds `magnitude` (finite, > 0) to 16 significant digits, a remainder of
// half a unit or more rounding up, and drops the trailing zeros.
Digits SignificantDigits(double magnitude) {
  // "d.ddd…de±x": the first digit, the point, 40 more digits, the exponent.
  constexpr int kFraction = kSignificantDigits - 1 + kGuardDigits;
  char text[64];
  const char* end = std::to_chars(text, text + sizeof text, magnitude,
                                  std::chars_format::scientific, kFraction)
                        .ptr;
  const char* sign = text + 2 + kFraction + 1;  // after the "e"
  int exponent = 0;
  std::from_chars(sign + 1, end, exponent);
  if (*sign == '-') exponent = -exponent;

  Digits d;
  d.digits.assign(1, text[0]);
  d.digits.append(text + 2, kSignificantDigits - 1);
  d.point = exponent + 1;
  if (text[2 + kSignificantDigits - 1] >= '5') RoundUp(&d);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  return d;
}

void AppendFixed(const Digits& d, std::string* text) {
  const int count = static_cast<int>(d.digits.size());
  if (d.point >= count) {
    *text += d.digits;
    text->append(static_cast<std::size_t>(d.point - count), '0');
  } else if (d.point > 0) {
    const auto split = static_cast<std::size_t>(d.point);
    *text += d.digits.substr(0, split);
    *text += '.';
    *text += d.digits.substr(split);
  } else {  // no "0" before a leading point
    *text += '.';
    text->append(static_cast<std::size_t>(-d.point), '0');
    *text += d.digits;
  }
}

void AppendExponentForm(const Digits& d, std::string* text) {
  *text += d.digits[0];
  if (d.digits.size() > 1) {
    *text += '.';
    *text += d.digits.substr(1);
  }
  const int exponent = d.point - 1;
  const int magnitude = exponent < 0 ? -exponent : exponent;
  *text += 'D';
  *text += exponent < 0 ? '-' : '+';
  if (magnitude < 10) *text += '0';
  *text += std::to_string(magnitude);
}

}  // namespace

std::string DoubleText(double value) {
  std::string text(1, value < 0 ? '-' : ' ');  // a negative zero gets " "
  if (!std::isfinite(value)) {  // a run raises Overflow before this
    text += std::isnan(value) ? "NAN" : "INF";
    return text;
  }
  if (value == 0) {
    text += '0';
    return text;
  }
  const Digits digits = SignificantDigits(std::fabs(value));
  const int count = static_cast<int>(digits.digits.size());
  if (digits.point <= kFixedPlaces && digits.point - count >= -kFixedPlaces) {
    AppendFixed(digits, &text);
  } else {
    AppendExponentForm(digits, &text);
  }
  return text;
}

}  // namespace qav
