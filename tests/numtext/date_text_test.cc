// SPDX-License-Identifier: MIT
#include "numtext/date_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host.h"

namespace qav {
namespace {

TEST(DateTextTest, MonthDayYear) {
  // clang-format off
  const struct {
    CalendarDate date;
    const char* text;
  } cases[] = {
      // {year, month, day}      text
      {{1994, 1, 3},             "01-03-1994"},
      {{1999, 12, 31},           "12-31-1999"},
      {{2000, 1, 1},             "01-01-2000"},
      {{1980, 1, 1},             "01-01-1980"},
      {{2024, 2, 29},            "02-29-2024"},
      {{2099, 12, 31},           "12-31-2099"},
      {{987, 7, 4},              "07-04-0987"},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(DateText(c.date), c.text) << "expected " << c.text;
  }
}

}  // namespace
}  // namespace qav
