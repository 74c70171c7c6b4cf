// SPDX-License-Identifier: MIT
#include "numtext/int16.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "failure/failure.h"
#include "failure/service_call.h"

namespace qav {

[[gnu::noinline]] std::int16_t RoundToInt16(double value) {
  const ServiceCall call(__builtin_return_address(0));
  // Far outside the range, and NaN, fail before any arithmetic on them.
  if (!(value > -32769.0 && value < 32768.0)) {
    RaiseFailure(FailureNumber::kOverflow);
  }
  // Nearest whole number, a tie to the even neighbour, whatever the
  // floating-point rounding mode. `value - floor` is exact at this size.
  double whole = std::floor(value);
  const double fraction = value - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
    whole += 1.0;
  }
  if (whole < -32768.0 || whole > 32767.0) {
    RaiseFailure(FailureNumber::kOverflow);
  }
  return static_cast<std::int16_t>(whole);
}

std::string Int16Text(std::int16_t value) {
  const int number = value;
  std::string text(1, number < 0 ? '-' : ' ');
  text += std::to_string(number < 0 ? -number : number);
  return text;
}

}  // namespace qav
