/*
 * Exercises OverlayField, which writes a text over part of a line in place, starting at a column
 * counted from 1. It copies the smallest of the text's length, the field width and the columns
 * left in the line, so the line keeps its length. A start column outside the line raises a failure
 * instead.
 */
#include "header/field_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/failures.h"

namespace qav {
namespace {

TEST(FieldOverlayTest, CopiesWhatFitsAndKeepsTheLength) {
  // In the row cut at the line's end, start 5 of six bytes leaves two columns, so width 4 and
  // "XYZ" still yield only "XY": "abcdXY".
  struct Case {
    std::string_view name;
    std::string_view line;
    int start_column;
    int width;
    std::string_view text;
    std::string_view result;
  };
  // clang-format off
  static constexpr Case kCases[] = {
    // name                     line      start  width  text     result
    {"shorter than the field",  "abcdef", 2,     3,     "X",     "aXcdef"},
    {"cut to the width",        "abcdef", 2,     3,     "XYZW",  "aXYZef"},
    {"cut at the line's end",   "abcdef", 5,     4,     "XYZ",   "abcdXY"},
    {"last column",             "abcdef", 6,     1,     "XY",    "abcdeX"},
    {"whole line",              "abc",    1,     3,     "XYZ",   "XYZ"},
    {"empty text",              "abcdef", 3,     2,     "",      "abcdef"},
    {"zero width",              "abcdef", 3,     0,     "XY",    "abcdef"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The call edits its argument, so it needs a writable copy of the constant row.
    std::string line(c.line);
    OverlayField(line, c.start_column, c.width, c.text);
    EXPECT_EQ(line, c.result);
  }
}

TEST(FieldOverlayTest, StartOutsideTheLineIsIllegalFunctionCall) {
  // Column 7 is just past a six-byte line. An empty line has no valid column, so even 1 fails.
  struct Case {
    std::string_view line;
    int start_column;
  };
  // clang-format off
  static constexpr Case kCases[] = {
    // line     start
    {"abcdef",  0},
    {"abcdef",  -1},
    {"abcdef",  7},
    {"",        1},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE("start " + std::to_string(c.start_column) + " in \"" +
                 std::string(c.line) + "\"");
    std::string line(c.line);
    EXPECT_FAILURE(OverlayField(line, c.start_column, 1, "X"),
                   FailureNumber::kIllegalFunctionCall);
  }
}

}  // namespace
}  // namespace qav
