// SPDX-License-Identifier: MIT
// What the two forms a number can take in a text share, and the value of
// the radix form, for `NumericValue`. Internal to numtext/.
#ifndef QAV_NUMTEXT_NUMBER_FORMS_H_
#define QAV_NUMTEXT_NUMBER_FORMS_H_

#include <cstddef>
#include <string_view>

#include "numtext/digits.h"

namespace qav {

// At most this many bytes take part in a number counted from the first byte
// after the leading skip.
inline constexpr std::size_t kNumberWindow = 255;
// Whole numbers of at most this many digits are exact as doubles.
inline constexpr int kExactWholeDigits = 15;

// Only ASCII bytes mean anything: 80h-FFh are never digits (digits.h),
// signs or blanks.

inline bool IsLeadingBlank(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n';
}

enum class TypeMark { kNone, kInteger, kLong, kSingle, kDouble };

inline TypeMark TypeMarkOf(std::string_view window, std::size_t pos) {
  if (pos >= window.size()) return TypeMark::kNone;
  switch (window[pos]) {
    case '%':
      return TypeMark::kInteger;
    case '&':
      return TypeMark::kLong;
    case '!':
      return TypeMark::kSingle;
    case '#':
      return TypeMark::kDouble;
    default:
      return TypeMark::kNone;
  }
}

// The radix form, "&H1F", "&O17" or "&17": the value of the text after the
// "&". Raises 13 "Type mismatch" for a "%" or "&" mark it does not fit.
double RadixValue(std::string_view after_ampersand);

}  // namespace qav

#endif  // QAV_NUMTEXT_NUMBER_FORMS_H_
