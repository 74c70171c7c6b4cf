// SPDX-License-Identifier: MIT
// Windows names of 16-bit units and their 8-bit form, both ways.
#include "platform/wide_text.h"

#include <gtest/gtest.h>

namespace qav {
namespace {

TEST(WideTextTest, EveryNameGoesBothWaysUnchanged) {
  const struct {
    std::u16string units;
    std::string bytes;
  } kCases[] = {
      {u"", ""},
      {u"DIR1.HED", "DIR1.HED"},
      {u"\u00dcber",
       "\xc3\x9c"
       "ber"},
      {u"\u898b\u51fa\u3057", "\xe8\xa6\x8b\xe5\x87\xba\xe3\x81\x97"},
      // A pair is one code point of 4 bytes.
      {u"\U0001F4C1", "\xf0\x9f\x93\x81"},
      {u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
      // Lone surrogates, as a Windows name may hold them: 3 bytes each.
      {std::u16string(1, u'\xd83d'), "\xed\xa0\xbd"},
      {std::u16string(1, u'\xdc01') + u"x", "\xed\xb0\x81x"},
      {std::u16string{u'\xdc01', u'\xd83d'}, "\xed\xb0\x81\xed\xa0\xbd"},
      {std::u16string(1, u'\0'), std::string(1, '\0')},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(NarrowFromWide(c.units), c.bytes);
    EXPECT_EQ(WideFromNarrow(c.bytes), c.units);
  }
}

TEST(WideTextTest, BytesThatAreNoSuchFormAreRefused) {
  for (const std::string bytes :
       {"\x80", "\xc3", "\xc3(", "\xc0\x80",         // cut, stray, overlong
        "\xe0\x80\xaf", "\xf0\x80\x80\xaf",          // overlong
        "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80",  // beyond 10FFFF
        "\xff", "ab\xfe",
        // A pair's halves as two 3-byte forms: that pair has 4 bytes.
        "\xed\xa0\xbd\xed\xb3\x81"}) {
    EXPECT_FALSE(WideFromNarrow(bytes)) << testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace qav
