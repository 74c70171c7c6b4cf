// SPDX-License-Identifier: MIT
#include "header/header_template.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/builders.h"
#include "tests/support/failures.h"
#include "tests/support/fixtures.h"

namespace qav {
namespace {

// The bytes of the template are pinned by the sample header file and by
// the drawing of the box (header_compose_test.cc), and its line lengths by
// a static_assert; here, that the sample header has the template's lines,
// each as long: values and colour codes are laid over a line without
// changing its length.
TEST(HeaderTemplateTest, TheSampleHeaderHasTheTemplatesLines) {
  const std::string file = ReadFixture("sample_dir7.hed");
  EXPECT_EQ(file.size(), kHeaderFileBytes);
  const std::vector<std::string> sample = LinesOf(file, "\r\n");
  const auto& lines = HeaderTemplate();
  ASSERT_EQ(sample.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), sample[i].size()) << "line " << i + 1;
  }
}

TEST(FieldOverlayTest, CopiesWhatFitsAndKeepsTheLength) {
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
    std::string line(c.line);
    OverlayField(line, c.start_column, c.width, c.text);
    EXPECT_EQ(line, c.result);
  }
}

TEST(FieldOverlayTest, StartOutsideTheLineIsIllegalFunctionCall) {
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
