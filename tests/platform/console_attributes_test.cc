// SPDX-License-Identifier: MIT
// Text with SGR sequences as the runs of console attributes it selects.
#include "platform/console_attributes.h"

#include <gtest/gtest.h>

namespace qav {
namespace {

constexpr std::uint16_t kPlain = 0x07;

std::string Shown(const std::vector<ConsoleRun>& runs) {
  std::string shown;
  for (const ConsoleRun& run : runs) {
    char attributes[8];
    std::snprintf(attributes, sizeof attributes, "[%02X]", run.attributes);
    shown += attributes + run.text;
  }
  return shown;
}

TEST(ConsoleAttributesTest, TheSixteenColoursBecomeTheirAttributes) {
  const struct {
    const char* bytes;
    const char* runs;
  } kCases[] = {
      {"plain", "[07]plain"},
      {"", ""},
      // Red and blue change places: ANSI's 1 is the console's 4.
      {"\x1b[0;31;44ma\x1b[0;32;43mb\x1b[0;34;41mc", "[14]a[62]b[41]c"},
      {"\x1b[0;97;44m\xe2\x94\x8c\x1b[0m\n", "[1F]\xe2\x94\x8c[07]\n"},
      {"\x1b[0;90;100mx\x1b[0;37;40my", "[88]x[07]y"},
      {"\x1b[93m\x1b[41mz", "[4E]z"},
      {"\x1b[0;5;93;41mz\x1b[39mw\x1b[49mv", "[4E]z[47]w[07]v"},
      {"\x1b[mq\x1b[;94mr", "[07]q[09]r"},
      // A run across sequences that change nothing stays one.
      {"a\x1b[0mb\x1b[1mc", "[07]abc"},
      // 24-bit and 256 colours are passed over with their values.
      {"\x1b[0;38;2;255;0;0;48;2;0;0;170;33ma", "[06]a"},
      {"\x1b[38;5;196;42ma", "[27]a"},
      // Other sequences are left out, cut ones too.
      {"a\x1b[2Jb\x1b[?25lc\x1b"
       "7d\x1b[31",
       "[07]abcd"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(Shown(ConsoleRunsOf(c.bytes, kPlain)), c.runs);
  }
  // A reset goes back to the console's own attribute.
  EXPECT_EQ(Shown(ConsoleRunsOf("\x1b[31ma\x1b[0mb", 0x1E)), "[14]a[1E]b");
}

}  // namespace
}  // namespace qav
