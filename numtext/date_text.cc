// SPDX-License-Identifier: MIT
#include "numtext/date_text.h"

#include <string>

namespace qav {
namespace {

// `value`'s last `width` decimal digits, with leading zeros.
void AppendDigits(int value, int width, std::string* text) {
  unsigned rest = value < 0 ? 0u : static_cast<unsigned>(value);
  std::string digits(static_cast<std::size_t>(width), '0');
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, rest /= 10) {
    *it = static_cast<char>('0' + rest % 10);
  }
  *text += digits;
}

}  // namespace

std::string DateText(CalendarDate date) {
  std::string text;
  AppendDigits(date.month, 2, &text);
  text += '-';
  AppendDigits(date.day, 2, &text);
  text += '-';
  AppendDigits(date.year, 4, &text);
  return text;
}

}  // namespace qav
