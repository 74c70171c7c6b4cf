// 16-bit integers: rounding a double into one and writing its decimal text.
#ifndef QAV_NUMTEXT_INT16_H_
#define QAV_NUMTEXT_INT16_H_

#include <cstdint>
#include <string>

namespace qav {

// `value` rounded to the nearest whole number, halves to the even neighbour.
// Raises 6 "Overflow" when that lies outside -32768 to 32767.
std::int16_t RoundToInt16(double value);

// The sign position (a blank, or "-" for a negative value) and the decimal
// digits: 0 gives " 0", -7 gives "-7".
std::string Int16Text(std::int16_t value);

}  // namespace qav

#endif  // QAV_NUMTEXT_INT16_H_
