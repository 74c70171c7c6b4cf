// SPDX-License-Identifier: MIT
// Writing a double as decimal text, the form the header's byte total shows.
#ifndef QAV_NUMTEXT_DOUBLE_TEXT_H_
#define QAV_NUMTEXT_DOUBLE_TEXT_H_

#include <string>

namespace qav {

// The sign position, then at most 16 significant digits: fixed notation when
// no digit stands more than 16 places from the point (" .5", " 123"), else
// exponent notation with "D" (" 1D+16", "-1.5D-17"). Negative zero is " 0".
// The 16th digit rounds half up on the double's exact value (" .3" for the
// double nearest 0.1 + 0.2). At most 23 bytes.
// REQUIRES: `value` is finite (else " INF", "-INF" or " NAN").
std::string DoubleText(double value);

}  // namespace qav

#endif  // QAV_NUMTEXT_DOUBLE_TEXT_H_
