// SPDX-License-Identifier: MIT
// The one test of a decimal digit, for every reader of numbers in texts.
#ifndef QAV_NUMTEXT_DIGITS_H_
#define QAV_NUMTEXT_DIGITS_H_

namespace qav {

// Only the ASCII digits are digits: 80h-FFh and the bytes beside "0" and
// "9" never are. One compare, without a branch.
inline bool IsDigit(char byte) {
  return static_cast<unsigned char>(byte - '0') < 10;
}

}  // namespace qav

#endif  // QAV_NUMTEXT_DIGITS_H_
