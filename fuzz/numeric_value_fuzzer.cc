// SPDX-License-Identifier: MIT
// libFuzzer target: NumericValue of any bytes never crashes, never reads
// outside its input (ASan), has no undefined behaviour (UBSan), and either
// gives a finite double or raises 6 "Overflow" or 13 "Type mismatch" (the
// only place a qav::Failure is caught outside the program entry). The value
// found is also written by DoubleText, whose text must fit 23 bytes. The
// shortcut for spaces and digits alone, where it gives a value, gives the
// very same double.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "failure/failure.h"
#include "numtext/double_text.h"
#include "numtext/numeric_value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // libFuzzer hands over exactly `size` heap bytes: ASan sees any overread.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double shortcut = qav::SpacedDigitsValue(text);
  const bool has_shortcut = shortcut != qav::kNotSpacedDigits;
  double value = 0;
  try {
    value = qav::NumericValue(text);
  } catch (const qav::Failure& failure) {
    if (failure.number() != qav::FailureNumber::kOverflow &&
        failure.number() != qav::FailureNumber::kTypeMismatch) {
      std::abort();
    }
    if (has_shortcut) std::abort();
    return 0;
  }
  if (has_shortcut && std::memcmp(&shortcut, &value, sizeof value) != 0) {
    std::abort();
  }
  if (!std::isfinite(value)) std::abort();
  if (qav::DoubleText(value).size() > 23) std::abort();
  return 0;
}
