// SPDX-License-Identifier: MIT
#include "numtext/int16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <variant>

#include "tests/support/failures.h"

namespace qav {
namespace {

constexpr FailureNumber kOverflow = FailureNumber::kOverflow;

Outcome<std::int16_t> RoundingOf(double value) {
  return OutcomeOf([&] { return RoundToInt16(value); });
}

struct RoundCase {
  double value;
  Outcome<std::int16_t> expected;
};

TEST(RoundToInt16Test, NearestWithTiesToEven) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // clang-format off
  const RoundCase cases[] = {
      // value                   expected
      {0.0,                      std::int16_t{0}},
      {-0.0,                     std::int16_t{0}},
      {0.5,                      std::int16_t{0}},
      {1.5,                      std::int16_t{2}},
      {2.5,                      std::int16_t{2}},
      {3.5,                      std::int16_t{4}},
      {-2.5,                     std::int16_t{-2}},
      {-3.5,                     std::int16_t{-4}},
      {0.49999999999999994,      std::int16_t{0}},
      {2.5000000000000004,       std::int16_t{3}},
      {-0.5,                     std::int16_t{0}},
      {-0.75,                    std::int16_t{-1}},
      {32766.5,                  std::int16_t{32766}},
      {32767.49,                 std::int16_t{32767}},
      {32767.5,                  kOverflow},
      {-32767.5,                 std::int16_t{-32768}},
      {-32768.5,                 std::int16_t{-32768}},
      {-32768.51,                kOverflow},
      {40000.0,                  kOverflow},
      {-40000.0,                 kOverflow},
      {4503599627370497.0,       kOverflow},
      {1e300,                    kOverflow},
      {kInfinity,                kOverflow},
      {-kInfinity,               kOverflow},
      // NaN cannot arrive from NumericValue; it fails rather than being UB.
      {std::numeric_limits<double>::quiet_NaN(), kOverflow},
  };
  // clang-format on
  for (const RoundCase& c : cases) {
    EXPECT_EQ(RoundingOf(c.value), c.expected) << "value " << c.value;
  }
}

TEST(Int16TextTest, SignPositionThenDigits) {
  // clang-format off
  const struct {
    std::int16_t value;
    const char* text;
  } cases[] = {
      // value                   text
      {0,                        " 0"},
      {1,                        " 1"},
      {42,                       " 42"},
      {1234,                     " 1234"},
      {32767,                    " 32767"},
      {-1,                       "-1"},
      {-7,                       "-7"},
      {-32768,                   "-32768"},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(Int16Text(c.value), c.text) << "value " << c.value;
  }
}

// Every value's text read back digit by digit: a sign position, then
// decimal digits without a leading zero, worth the value.
TEST(Int16TextTest, EveryValueReadsBackFromItsText) {
  for (int value = -32768; value <= 32767; ++value) {
    const std::string text = Int16Text(static_cast<std::int16_t>(value));
    ASSERT_GE(text.size(), 2u) << value;
    ASSERT_EQ(text[0], value < 0 ? '-' : ' ') << value;
    ASSERT_TRUE(text[1] != '0' || text.size() == 2) << text;
    int magnitude = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
      ASSERT_TRUE(text[i] >= '0' && text[i] <= '9') << text;
      magnitude = magnitude * 10 + (text[i] - '0');
    }
    ASSERT_EQ(value < 0 ? -magnitude : magnitude, value) << text;
  }
}

}  // namespace
}  // namespace qav
