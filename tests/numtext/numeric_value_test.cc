// SPDX-License-Identifier: MIT
#include "numtext/numeric_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tests/support/failures.h"

namespace qav {
namespace {

using ValueOutcome = Outcome<double>;

constexpr FailureNumber kOverflow = FailureNumber::kOverflow;
constexpr FailureNumber kTypeMismatch = FailureNumber::kTypeMismatch;
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kSmallestSubnormal = std::numeric_limits<double>::denorm_min();

ValueOutcome ValueOf(std::string_view text) {
  return OutcomeOf([&] { return NumericValue(text); });
}

// The input with every byte outside 21h-7Eh written as \xNN.
std::string Shown(std::string_view text) {
  std::string shown;
  for (const char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    if (code > 0x20 && code < 0x7F) {
      shown += byte;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", code);
      shown += escape;
    }
  }
  return shown;
}

std::string Repeat(char byte, std::size_t count) {
  return std::string(count, byte);
}

struct Case {
  std::string input;
  ValueOutcome expected;
};

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(ValueOf(c.input), c.expected)
        << "input \"" << Shown(c.input) << "\"";
  }
}

TEST(NumericValueTest, SignsPointsExponentsAndTextWithoutANumber) {
  // clang-format off
  ExpectCases({
      // input                   expected
      {"",                       0.0},
      {"   42",                  42.0},
      {"42abc",                  42.0},
      {"4 2",                    42.0},
      {"  1,234",                1.0},
      {"- 5",                    -5.0},
      {"+.5",                    0.5},
      {"1.2.3",                  1.2},
      {"1e3",                    1000.0},
      {"1D3",                    1000.0},
      {"2.5E-1",                 0.25},
      {"7E",                     7.0},
      {"abc",                    0.0},
      {"+",                      0.0},
      {".",                      0.0},
      {".E5",                    0.0},
  });
  // clang-format on
}

TEST(NumericValueTest, BlanksAndOtherBytes) {
  // clang-format off
  ExpectCases({
      // input                   expected
      {"\t\n 42",                42.0},   // the leading skip
      {"\r42",                   42.0},   // CR: ignored in the decimal form
      {"1 000",                  1000.0},
      {"1\t0\n0\r0",             1000.0},
      {"-\t5",                   -5.0},
      {"+ . 5",                  0.5},
      {"1 E 2",                  100.0},
      {"1E - 2",                 0.01},
      {"1E 1 2",                 1e12},
      {"\x0B" "5",               0.0},    // VT is no blank
      {"\xFF" "5",               0.0},    // nor is FFh
      {"5\xB0" "5",              5.0},    // 80h-FFh are never digits
      {"\xAD" "5",               0.0},    // nor signs
      {"1E\xB0",                 1.0},    // a high byte ends the exponent
      {"1E\xB0" "5",             1.0},
      {"+-5",                    0.0},
      {"--5",                    0.0},
      {"-",                      0.0},
      {"-0",                     0.0},
      {"0000.0000E99999",        0.0},    // zeros only, whatever the exponent
      {"-.0E-99999",             0.0},
  });
  // clang-format on
}

TEST(NumericValueTest, MantissaAndExponent) {
  // clang-format off
  ExpectCases({
      // input                   expected
      {"5.",                     5.0},
      {"00012.50",               12.5},
      {"0.000125",               0.000125},
      {"1E+2",                   100.0},
      {"1e-2",                   0.01},
      {"1d2",                    100.0},
      {"1E+",                    1.0},
      {"1E-",                    1.0},
      {"1E+-2",                  1.0},
      {"1E5E3",                  1e5},
      {"1E2.5",                  100.0},
      {"1E00002",                100.0},
      {"-2.5D+3",                -2500.0},
      // The exponent saturates at 32767 instead of wrapping.
      {"1E99999999999999999999", kOverflow},
      {"1E-99999999999999999999", 0.0},
      {"1E-32767",               0.0},
      {"1" + Repeat('0', 200) + "E-32767", 0.0},
      {"." + Repeat('0', 200) + "1E32767", kOverflow},
      {"." + Repeat('0', 250) + "1", 1e-251},
      {Repeat('0', 250) + "12",  12.0},
  });
  // clang-format on
}

// The first 18 significant digits are used; later ones are dropped without
// rounding but still move the point. The used digits round once, correctly.
TEST(NumericValueTest, DigitsAndCorrectRounding) {
  // clang-format off
  ExpectCases({
      // input                                 expected
      {"0.1",                                  0.1},
      {"123456789012345678",                   123456789012345678.0},
      {"12345678901234567890",                 12345678901234567800.0},
      {"12345678901234567890.5E-10",           1234567890.12345678},
      {"9007199254740993",                     9007199254740992.0},  // tie
      {"9007199254740995",                     9007199254740996.0},  // tie
      // Full rounding would give ...994 and 1 + 2^-52; truncation gives a
      // tie (to even) and a value below the midpoint.
      {"9007199254740993.00001",               9007199254740992.0},
      {"1.0000000000000001110223024625156541", 1.0},
      {"1.00000000000000012",                  1.0000000000000002},
      {"2.2250738585072011E-308",              2.2250738585072011e-308},
      {"2.2250738585072014E-308",              2.2250738585072014e-308},
      {"4.9E-324",                             kSmallestSubnormal},
      {"2.4703282292062328E-324",              kSmallestSubnormal},
      {"2.4703282292062327E-324",              0.0},
      {"1E-400",                               0.0},
      {"-1E-310",                              -1e-310},
  });
  // clang-format on
}

TEST(NumericValueTest, OverflowLimits) {
  // clang-format off
  ExpectCases({
      // input                                 expected
      {"1.7976931348623158E308",               kLargest},
      {"-1.7976931348623158E308",              -kLargest},
      {"1.7976931348623159E308",               kOverflow},
      {"-1.7976931348623159E308",              kOverflow},
      {"179769313486231580E291",               kLargest},
      // Beyond 2^1024 - 2^970 in full, below it in its first 18 digits.
      {"1.79769313486231580794E308",           kLargest},
      {"1E308",                                1e308},
      {"1E309",                                kOverflow},
      {"1E400",                                kOverflow},
      {"0.0001E312",                           1e308},
      {"1" + Repeat('0', 254),                 1e254},
  });
  // clang-format on
}

TEST(NumericValueTest, NegativeUnderflowKeepsItsSign) {
  EXPECT_TRUE(std::signbit(NumericValue("-1E-400")));
  EXPECT_FALSE(std::signbit(NumericValue("-0")));
}

TEST(NumericValueTest, TypeMarks) {
  // clang-format off
  ExpectCases({
      // input                   expected
      {"5%",                     5.0},
      {"5 %",                    5.0},
      {"5%%",                    5.0},
      {"0%",                     0.0},
      {"-0%",                    0.0},
      {"32767%",                 32767.0},
      {"-32768%",                -32768.0},
      {Repeat('0', 30) + "42%",  42.0},
      {"5.0%",                   kTypeMismatch},
      {"5.%",                    kTypeMismatch},
      {"5E0%",                   kTypeMismatch},
      {"40000%",                 kTypeMismatch},
      {"32768%",                 kTypeMismatch},
      {"-32769%",                kTypeMismatch},
      {"%",                      kTypeMismatch},
      {"+%",                     kTypeMismatch},
      {"%5",                     kTypeMismatch},
      {"70000&",                 70000.0},
      {"2147483647&",            2147483647.0},
      {"-2147483648&",           -2147483648.0},
      {"2147483648&",            kTypeMismatch},
      {"12345678901234567890&",  kTypeMismatch},
      {"1.5!",                   1.5},
      {"1.5#",                   1.5},
      {"!",                      0.0},
      {"#",                      0.0},
      // The mark is tested before the magnitude.
      {"1E999%",                 kTypeMismatch},
      {"1E999&",                 kTypeMismatch},
      {"1E999!",                 kOverflow},
      {"1E999#",                 kOverflow},
      // A CR is no leading blank, so "&" there is a type mark, not a prefix.
      {"\r&H10",                 kTypeMismatch},
  });
  // clang-format on
}

TEST(NumericValueTest, RadixForm) {
  // clang-format off
  ExpectCases({
      // input                   expected
      {"&H1F",                   31.0},
      {"&h1f",                   31.0},
      {"  &H1F",                 31.0},
      {"&O17",                   15.0},
      {"&o17",                   15.0},
      {"&17",                    15.0},
      {"&18",                    1.0},
      {"&O8",                    0.0},
      {"&",                      0.0},
      {"&H",                     0.0},
      {"&H 1F",                  0.0},
      {"&H1G",                   1.0},
      {"&H1\xB0",                1.0},
      {"&H+1F",                  31.0},
      {"&H-1",                   -1.0},
      {"&H-",                    0.0},
      {"&H7FFF",                 32767.0},
      {"&H8000",                 -32768.0},
      {"&HFFFF",                 -1.0},
      {"&HFFFF&",                65535.0},
      {"&H8000&",                32768.0},
      {"&H10000",                65536.0},
      {"&H-8000",                -32768.0},
      {"&H-FFFF",                -65535.0},
      {"&H80000000",             -2147483648.0},
      {"&HFFFFFFFF",             -1.0},
      {"&37777777777",           -1.0},
      // Beyond 32 bits (our choice): the overflowing digit ends the number
      // and the low 32 bits are kept.
      {"&H100000000",            0.0},
      {"&H123456789",            static_cast<double>(0x23456789)},
      {"&H100000000&",           kTypeMismatch},
  });
  // clang-format on
}

TEST(NumericValueTest, RadixTypeMarks) {
  // clang-format off
  ExpectCases({
      // input                   expected
      {"&H1F!",                  31.0},
      {"&H1F#",                  31.0},
      {"&H1F %",                 31.0},   // the mark must follow directly
      {"&HFFFF%",                -1.0},
      {"&H-8000%",               -32768.0},
      {"&H10000%",               kTypeMismatch},
      {"&H-8001%",               kTypeMismatch},
      {"&H7FFFFFFF&",            2147483647.0},
      {"&H-80000000&",           -2147483648.0},
      {"&H80000000&",            kTypeMismatch},
      {"&H-80000001&",           kTypeMismatch},
      {"&H%",                    kTypeMismatch},
      {"&H-%",                   kTypeMismatch},
      {"&%",                     kTypeMismatch},
      {"&&",                     kTypeMismatch},
      {"&!",                     0.0},
  });
  // clang-format on
}

// At most 255 bytes take part, counted after the leading skip (in the radix
// form after the prefix).
TEST(NumericValueTest, Window) {
  // clang-format off
  ExpectCases({
      // input                                       expected
      {"1" + Repeat(' ', 254) + "2",                 1.0},
      {"1" + Repeat(' ', 253) + "2",                 12.0},
      {"   1" + Repeat(' ', 253) + "2",              12.0},
      {"1.5" + Repeat(' ', 251) + "%",               kTypeMismatch},
      {"1.5" + Repeat(' ', 252) + "%",               1.5},
      {"1" + Repeat('0', 300),                       1e254},
      {"&H" + Repeat('0', 254) + "1",                1.0},
      {"&H" + Repeat('0', 255) + "1",                0.0},
      {"&" + Repeat('0', 254) + "7",                 7.0},
      {"&" + Repeat('0', 255) + "7",                 0.0},
      {"&H" + Repeat('0', 254) + "1%",               1.0},
  });
  // clang-format on
}

// NumericValue gives what an independent, correctly rounding reader (strtod)
// gives for the first 18 digits at their places.
TEST(NumericValueTest, AgreesWithStrtodOnRandomDigits) {
  std::mt19937_64 random(20240601);
  std::uniform_int_distribution<int> digit('0', '9');
  std::uniform_int_distribution<int> length(1, 25);
  std::uniform_int_distribution<int> exponent(-345, 310);
  for (int round = 0; round < 20000; ++round) {
    std::string digits(static_cast<std::size_t>(length(random)), '0');
    for (char& d : digits) d = static_cast<char>(digit(random));
    digits[0] = static_cast<char>('1' + (digits[0] - '0') % 9);
    const int power = exponent(random);
    const std::string text = digits + "E" + std::to_string(power);
    const int dropped =
        digits.size() > 18 ? static_cast<int>(digits.size()) - 18 : 0;
    const std::string used =
        digits.substr(0, digits.size() - static_cast<std::size_t>(dropped)) +
        "e" + std::to_string(power + dropped);
    const double oracle = std::strtod(used.c_str(), nullptr);
    const ValueOutcome expected =
        std::isinf(oracle) ? ValueOutcome(kOverflow) : ValueOutcome(oracle);
    ASSERT_EQ(ValueOf(text), expected) << "input \"" << text << "\"";
  }
}

// Blanks and digits are read without the general scan when they form one
// plain whole number; a "!" mark never changes a value but always takes the
// general scan, so each text must read the same with one after it.
TEST(NumericValueTest, PlainWholeNumbersReadAsTheGeneralRulesReadThem) {
  std::mt19937 random(7);
  const std::string bytes = "  0123456789";
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 20, ' ');
    for (char& c : text) c = bytes[random() % bytes.size()];
    ASSERT_EQ(ValueOf(text), ValueOf(text + "!")) << "input \"" << text << "\"";
  }
}

// Every text of up to seven bytes (a listing's size column, whole or cut
// short) made of spaces, digits and at most one other byte, a sign or a
// byte next to the digits: the shortcut gives exactly what the general
// rules give (the sign of a zero too) for every text of spaces and digits
// alone, and nothing for one with another byte. The texts are shared out
// among tests that run side by side: one for each other byte, and those
// without one by their first byte (the empty text with the blank).
constexpr char kNoOtherByte = '\0';
constexpr char kAnyFirst = '\0';

struct SpacedDigitsShard {
  char other;  // or kNoOtherByte
  char first;  // or kAnyFirst
};

void PrintTo(const SpacedDigitsShard& shard, std::ostream* out) {
  const auto shown = [](char byte, const char* unset) {
    return byte == '\0' ? std::string(unset) : "'" + std::string(1, byte) + "'";
  };
  *out << "other byte " << shown(shard.other, "none") << ", first byte "
       << shown(shard.first, "any");
}

class SpacedDigitsExhaustiveTest
    : public ::testing::TestWithParam<SpacedDigitsShard> {};

TEST_P(SpacedDigitsExhaustiveTest, ReadAsTheGeneralRulesReadThem) {
  constexpr std::size_t kColumnBytes = 7;
  const std::string bytes = " 0123456789";
  const auto [sign, first] = GetParam();
  std::int64_t texts = 0;
  for (std::size_t length = 0; length <= kColumnBytes; ++length) {
    if (length == 0 && first != kAnyFirst && first != ' ') continue;
    // Where the other byte stands, or `length` for none.
    for (std::size_t sign_at = 0; sign_at <= length; ++sign_at) {
      if ((sign_at == length) != (sign == kNoOtherByte)) continue;
      std::string text(length, ' ');
      if (sign_at < length) text[sign_at] = sign;
      const auto pinned = [&](std::size_t place) {
        return place == sign_at || (place == 0 && first != kAnyFirst);
      };
      if (length > 0 && first != kAnyFirst) text[0] = first;
      // An odometer over the other places.
      std::vector<std::size_t> digit(length, 0);
      for (;;) {
        for (std::size_t i = 0; i < length; ++i) {
          if (!pinned(i)) text[i] = bytes[digit[i]];
        }
        ++texts;
        const double fast = SpacedDigitsValue(text);
        if (sign_at < length) {
          ASSERT_EQ(fast, kNotSpacedDigits) << "input \"" << text << "\"";
        } else {
          const double general = NumericValue(text);
          ASSERT_EQ(fast, general) << "input \"" << text << "\"";
          ASSERT_EQ(std::signbit(fast), std::signbit(general))
              << "input \"" << text << "\"";
        }
        std::size_t place = 0;
        for (; place < length; ++place) {
          if (pinned(place)) continue;
          if (++digit[place] < bytes.size()) break;
          digit[place] = 0;
        }
        if (place == length) break;
      }
    }
  }
  // With a given other byte, k 11^(k-1) texts of k bytes; without one,
  // 11^(k-1) for a given first byte (and the empty text): 11^k in all, for
  // k up to 7.
  EXPECT_EQ(texts, sign != kNoOtherByte ? 13446148
                   : first == ' '       ? 1948718
                                        : 1948717);
}

std::vector<SpacedDigitsShard> SpacedDigitsShards() {
  std::vector<SpacedDigitsShard> shards;
  for (const char first : std::string_view(" 0123456789")) {
    shards.push_back({kNoOtherByte, first});
  }
  for (const char other : std::string_view("+-/:>?")) {
    shards.push_back({other, kAnyFirst});
  }
  return shards;
}

std::string SpacedDigitsShardName(
    const ::testing::TestParamInfo<SpacedDigitsShard>& shard) {
  const auto [other, first] = shard.param;
  if (other == kNoOtherByte) {
    return first == ' ' ? "NoneBlankFirst"
                        : std::string("NoneDigitFirst") + first;
  }
  switch (other) {
    case '+':
      return "Plus";
    case '-':
      return "Minus";
    case '/':
      return "Slash";
    case ':':
      return "Colon";
    case '>':
      return "Greater";
    default:
      return "Question";
  }
}

INSTANTIATE_TEST_SUITE_P(EachShare, SpacedDigitsExhaustiveTest,
                         ::testing::ValuesIn(SpacedDigitsShards()),
                         SpacedDigitsShardName);

}  // namespace
}  // namespace qav
