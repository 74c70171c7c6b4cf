// SPDX-License-Identifier: MIT
// 16-bit integers: rounding a double into one and writing its decimal text.
#ifndef QAV_NUMTEXT_INT16_H_
#define QAV_NUMTEXT_INT16_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace qav {

// `value` rounded to the nearest whole number, halves to the even neighbour.
// Raises 6 "Overflow" when that lies outside -32768 to 32767.
std::int16_t RoundToInt16(double value);

// The sign position (a blank, or "-" for a negative value) and the decimal
// digits: 0 gives " 0", -7 gives "-7".
std::string Int16Text(std::int16_t value);

// A number text (`Int16Text`, `DoubleText`) without the blank of its sign
// position: " 12" gives "12"; "-12" stays as it is.
inline std::string_view WithoutSignBlank(std::string_view text) {
  if (text.starts_with(' ')) text.remove_prefix(1);
  return text;
}

}  // namespace qav

#endif  // QAV_NUMTEXT_INT16_H_
