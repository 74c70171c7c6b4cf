// SPDX-License-Identifier: MIT
#include "header/number_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"

// The boundaries of the number fields (counts 9999 to 32767, totals around
// 10^8 and 10^9, directory 100) are checked in place, in the composed header
// (header_compose_test.cc); these cases walk each step of the byte total's
// choice of text.

namespace qav {
namespace {

TEST(ByteTotalFieldTest, TakesTheFirstTextThatFits) {
  struct Case {
    std::string_view name;
    double byte_total;
    std::string_view field;
  };
  // clang-format off
  static constexpr Case kCases[] = {
    // name                                byte total                field
    // The text as written.
    {"zero",                               0.0,                      " 0"},
    {"fraction",                           0.5,                      " .5"},
    {"negative, nine bytes",               -12345678.0,              "-12345678"},
    {"exponent text that fits",            1e16,                     " 1D+16"},
    // Without the blank of the sign position.
    {"fraction, blank dropped",            1234567.5,                "1234567.5"},
    // Fraction digits cut; a point left at the end goes too.
    {"fraction digits cut",                123456.125,               " 123456.1"},
    {"point left at the end",              1234567.25,               " 1234567"},
    {"whole digits fill the field",        12345678.5,               " 12345678"},
    {"negative, point left at the end",    -1234567.25,              "-1234567"},
    // Scaled to a unit: halves away from zero.
    {"1234566.5 K rounds up",              1234566.5 * 1024,         " 1234567K"},
    {"-1234566.5 K rounds down",           -1234566.5 * 1024,        "-1234567K"},
    {"whole digits too wide by the sign",  123456789.5,              " 120563K"},
    {"eight digits of K, blank dropped",   99999999.0 * 1024,        "99999999K"},
    {"negative, K too wide, so M",         -99999999.0 * 1024,       "-97656M"},
    {"G",                                  1.5e14,                   " 139698G"},
    {"T",                                  1.234567890123457e19,     "11228330T"},
    // No unit fits, or the total rounds to 0 in K: exponent form, the
    // mantissa rounded half away from zero to the digits that fit.
    {"beyond T, blank dropped",            1.234567890123457e21,     "1.235D+21"},
    {"negative, two-digit exponent",       -1.113e99,                "-1.11D+99"},
    {"three-digit exponent",               1.113e300,                "1.11D+300"},
    {"rounding carries into the exponent", -9.996e21,                "-1D+22"},
    {"tiny total, blank dropped",          1.2034e-17,               "1.203D-17"},
    {"tiny negative, trailing zero gone",  -1.2034e-17,              "-1.2D-17"},
    {"an exact half rounds away from zero", 1.1125e21,                "1.113D+21"},
    {"cut fraction would leave only zeros", 1.5e-9,                  " 1.5D-9"},
    {"smallest subnormal",                 -4.9406564584124654e-324, "-4.9D-324"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ByteTotalField(c.byte_total), c.field);
  }
}

TEST(FitByteTotalTest, NamesTheFormThatMadeItFitAndItsUnit) {
  using enum ByteTotalForm;
  struct Case {
    double byte_total;
    ByteTotalForm form;
    char unit;  // ' ' for none
  };
  // clang-format off
  static constexpr Case kCases[] = {
    // byte total            form            unit
    {0.0,                    kAsWritten,     ' '},
    {1234567.5,              kAsWritten,     ' '},
    {1e16,                   kAsWritten,     ' '},
    {123456.125,             kFractionCut,   ' '},
    {123456789.5,            kInUnit,        'K'},
    {-99999999.0 * 1024,     kInUnit,        'M'},
    {1.5e14,                 kInUnit,        'G'},
    {1.234567890123457e19,   kInUnit,        'T'},
    {1.234567890123457e21,   kExponentForm,  ' '},
    {1.5e-9,                 kExponentForm,  ' '},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.byte_total);
    const FittedByteTotal fitted = FitByteTotal(c.byte_total);
    EXPECT_EQ(fitted.text, ByteTotalField(c.byte_total));
    EXPECT_EQ(fitted.form, c.form);
    EXPECT_EQ(fitted.unit == nullptr ? ' ' : fitted.unit->letter, c.unit);
  }
}

// The manual's tables of examples of the Files and Bytes fields (a row
// "VALUE|"SHOWN"|..." under a head "Files|..." or "Bytes|...") show what
// the fields hold.
TEST(NumberFieldsTest, ManualExamplesAreWhatTheFieldsShow) {
  std::istringstream manual(ReadFileBytes(FixturesDir() / "../../man/qav40.1"));
  static const std::regex kRow(R"re(^([-0-9.,]+)\|"([^"]*)"(\|.*)?$)re");
  std::string field;
  bool files_shown = false;
  bool bytes_shown = false;
  for (std::string line; std::getline(manual, line);) {
    if (line == ".TE") field.clear();
    if (line.starts_with("Files|") || line.starts_with("Bytes|")) {
      field = line.substr(0, 5);
    }
    // Roff writes a minus sign as \-.
    for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) {
      line.erase(at, 1);
    }
    std::smatch row;
    if (field.empty() || !std::regex_match(line, row, kRow)) continue;
    SCOPED_TRACE(line);
    std::string digits = row[1];
    std::erase(digits, ',');
    const double value = std::stod(digits);
    if (field == "Files") {
      EXPECT_EQ(FileCountField(static_cast<std::int16_t>(value)), row[2].str());
      files_shown = true;
    } else {
      EXPECT_EQ(ByteTotalField(value), row[2].str());
      bytes_shown = true;
    }
  }
  EXPECT_TRUE(files_shown && bytes_shown) << "a table of examples is missing";
}

}  // namespace
}  // namespace qav
