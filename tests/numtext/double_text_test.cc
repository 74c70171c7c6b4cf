// SPDX-License-Identifier: MIT
#include "numtext/double_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "numtext/numeric_value.h"
#include "tests/support/failures.h"

namespace qav {
namespace {

// The least double whose DoubleText rounds up to 1.797693134862316D+308.
constexpr double kReadsBackAsOverflow = 1.7976931348623155e308;

struct Case {
  double value;
  const char* text;
};

void ExpectTexts(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(DoubleText(c.value), c.text)
        << "value " << std::hexfloat << c.value << std::defaultfloat << " ("
        << c.value << ")";
  }
}

TEST(DoubleTextTest, FixedOrExponentFormWithSixteenDigits) {
  // clang-format off
  ExpectTexts({
      // value                   text
      {0.0,                      " 0"},
      {1.0,                      " 1"},
      {100.0,                    " 100"},
      {123456789.0,              " 123456789"},
      {1234567.5,                " 1234567.5"},
      {-2.5,                     "-2.5"},
      {0.5,                      " .5"},
      {0.001,                    " .001"},
      {0.000015,                 " .000015"},
      {1e-16,                    " .0000000000000001"},
      {1e-17,                    " 1D-17"},
      {0.01234567890123456,      " 1.234567890123456D-02"},
      {9007199254740992.0,       " 9007199254740992"},
      {1e16,                     " 1D+16"},
      {12345678901234568.0,      " 1.234567890123457D+16"},
      {1e100,                    " 1D+100"},
      {0.1 + 0.2,                " .3"},
      {1.0 / 3.0,                " .3333333333333333"},
  });
  // clang-format on
}

TEST(DoubleTextTest, SignsAndNotationBounds) {
  constexpr double kLargest = std::numeric_limits<double>::max();
  // clang-format off
  ExpectTexts({
      // value                   text
      {-0.0,                     " 0"},
      {-1.0,                     "-1"},
      {-1e-17,                   "-1D-17"},
      {-1.5e-17,                 "-1.5D-17"},
      {0.1,                      " .1"},
      {2.0 / 3.0,                " .6666666666666666"},  // .66666666666666663
      {123.456,                  " 123.456"},
      {1e15,                     " 1000000000000000"},
      {1.5e16,                   " 1.5D+16"},
      {1e21,                     " 1D+21"},
      {1e-5,                     " .00001"},
      {0.1234567890123456,       " .1234567890123456"},
      {1.5e-16,                  " 1.5D-16"},    // its "5" would be 17 places
      {1e-100,                   " 1D-100"},
      {1.25e-9,                  " .00000000125"},
      {kLargest,                 " 1.797693134862316D+308"},
      {-kLargest,                "-1.797693134862316D+308"},  // 23 bytes
      {std::numeric_limits<double>::denorm_min(), " 4.940656458412465D-324"},
  });
  // clang-format on
}

TEST(DoubleTextTest, RoundsAtTheSixteenthDigit) {
  // clang-format off
  ExpectTexts({
      // value                   text
      {12345678901234567.0,      " 1.234567890123457D+16"},
      {std::nextafter(1.0, 0.0), " .9999999999999999"},
      {std::nextafter(1.3, 0.0), " 1.3"},            // …99982 carries
      {9999999999999998.0,       " 9999999999999998"},
      {std::nextafter(1e100, 0.0), " 9.999999999999998D+99"},
      // Exact ties: half a unit of the 16th digit rounds up.
      {1234567890123456.5,       " 1234567890123457"},
      {1234567890123457.5,       " 1234567890123458"},
      {-1234567890123456.5,      "-1234567890123457"},
      {1000000000000000.5,       " 1000000000000001"},
      {1000000000000000.25,      " 1000000000000000"},
  });
  // clang-format on
}

// The place of the first digit: |value| lies in [10^(place-1), 10^place).
int LeadingPlace(double magnitude) {
  char text[64];
  const char* end = std::to_chars(text, text + sizeof text, magnitude,
                                  std::chars_format::scientific)
                        .ptr;
  std::string_view shown(text, static_cast<std::size_t>(end - text));
  const std::string exponent(shown.substr(shown.find('e') + 1));
  return std::stoi(exponent) + 1;
}

// DoubleText's digits, read back by NumericValue (which takes the "D"), give
// the value within one unit of the 16th digit.
TEST(DoubleTextTest, RoundTripsThroughNumericValue) {
  std::mt19937_64 random(19940103);
  std::uniform_real_distribution<double> place(-20.0, 20.0);
  for (int round = 0; round < 50000; ++round) {
    // Odd rounds: any bit pattern; even rounds: values near fixed notation.
    const double value = round % 2 != 0 ? std::bit_cast<double>(random())
                                        : std::pow(10.0, place(random));
    if (!std::isfinite(value)) continue;
    const std::string text = DoubleText(value);
    ASSERT_LE(text.size(), 23u) << text;
    ASSERT_EQ(text[0], value < 0 ? '-' : ' ') << text;
    if (std::fabs(value) >= kReadsBackAsOverflow) continue;  // see below
    const double back = NumericValue(text);
    if (value == 0) {
      ASSERT_EQ(back, 0.0) << text;
      continue;
    }
    const double unit = std::pow(10.0, LeadingPlace(std::fabs(value)) - 16);
    ASSERT_LE(std::fabs(back - value), unit * (1 + 1e-9))
        << std::hexfloat << value << " gave " << text;
  }
}

// The 16-digit text of the magnitudes from kReadsBackAsOverflow on is
// 1.797693134862316D+308, beyond 2^1024 - 2^970, which reads back as 6.
TEST(DoubleTextTest, TheLargestMagnitudesReadBackAsOverflow) {
  constexpr double kLargest = std::numeric_limits<double>::max();
  EXPECT_EQ(DoubleText(kReadsBackAsOverflow), " 1.797693134862316D+308");
  EXPECT_EQ(DoubleText(std::nextafter(kReadsBackAsOverflow, 0.0)),
            " 1.797693134862315D+308");
  EXPECT_FAILURE(NumericValue(DoubleText(kLargest)), FailureNumber::kOverflow);
  EXPECT_FAILURE(NumericValue(DoubleText(-kReadsBackAsOverflow)),
                 FailureNumber::kOverflow);
}

// Whole numbers up to 2^53 are written exactly and read back exactly.
TEST(DoubleTextTest, WholeNumbersAreExact) {
  std::mt19937_64 random(20000101);
  std::uniform_int_distribution<std::int64_t> whole(-(std::int64_t{1} << 53),
                                                    std::int64_t{1} << 53);
  for (int round = 0; round < 20000; ++round) {
    const std::int64_t number = whole(random);
    const auto value = static_cast<double>(number);
    const std::string text = DoubleText(value);
    ASSERT_EQ(text, (number < 0 ? "" : " ") + std::to_string(number));
    ASSERT_EQ(NumericValue(text), value) << text;
  }
}

}  // namespace
}  // namespace qav
