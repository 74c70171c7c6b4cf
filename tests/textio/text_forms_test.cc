// SPDX-License-Identifier: MIT
// The forms of text that editors write besides code page 437: Windows-1252
// read as it was meant and told by its letters, and the plain likenesses
// of characters code page 437 lacks.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "textio/cp437.h"
#include "textio/windows1252.h"

namespace qav {
namespace {

TEST(TextFormsTest, Windows1252ReadsAsItWasMeant) {
  EXPECT_EQ(Windows1252AsUtf8("Biblioth\xE8que B\xFC"
                              "cher"),
            "Biblioth\xC3\xA8que B\xC3\xBC"
            "cher");
  // Bytes 80h to 9Fh are its own; an unused one shows as U+FFFD.
  EXPECT_EQ(Windows1252AsUtf8("\x80\x93x\x94\x96\x81"),
            "\xE2\x82\xAC\xE2\x80\x9Cx\xE2\x80\x9D\xE2\x80\x93\xEF\xBF\xBD");
  EXPECT_EQ(Windows1252CodePoint(0x9F), 0x0178u);
  EXPECT_EQ(Windows1252CodePoint(0x8D), 0u);
}

TEST(TextFormsTest, Windows1252IsToldByALetterBetweenLetters) {
  constexpr auto kNone = std::string_view::npos;
  const struct {
    std::string_view text;
    std::size_t at;
  } kCases[] = {
      {"Biblioth\xE8que", 8},
      {"B\xFC"
       "cher",
       1},
      {"Stra\xE1"
       "e",
       kNone},  // code page 437's sharp s
      {"B\x81"
       "cher",
       kNone},                             // code page 437's u umlaut
      {"\xCD\xCD Title \xCD\xCD", kNone},  // line drawing beside blanks
      {"caf\xE9", kNone},                  // a letter at the end tells nothing
      {"5\xE6m", kNone},                   // a digit is no letter
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(Windows1252LetterAt(c.text), c.at);
  }
}

TEST(TextFormsTest, PlainLikenessesStandInForWhatARunDoesNotRead) {
  EXPECT_EQ(PlainLikenessOf(0x2013), "-");
  EXPECT_EQ(PlainLikenessOf(0x201C), "\"");
  EXPECT_EQ(PlainLikenessOf(0x2019), "'");
  EXPECT_EQ(PlainLikenessOf(0x2026), "...");
  EXPECT_EQ(PlainLikenessOf(0x00A0), " ");
  EXPECT_EQ(PlainLikenessOf(0x263A), "");
  EXPECT_EQ(PlainLikenessOf(U'A'), "");
}

}  // namespace
}  // namespace qav
