// SPDX-License-Identifier: MIT
#include "textio/text_repair.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qav {
namespace {

using namespace std::literals;

// "A\u00FC" as UTF-16 of either byte order, with a line end after it.
constexpr std::string_view kUtf16LeLine = "A\0\xFC\0\r\0\n\0"sv;
constexpr std::string_view kUtf16BeLine = "\0A\0\xFC\0\r\0\n"sv;

struct RepairCase {
  const char* what;
  std::string input;
  std::string output;
  TextForm form;
  std::size_t line_ends_made = 0;
  bool byte_order_mark = false;
  std::size_t converted_lines = 0;
  bool windows_1252 = false;
};

TEST(RepairTextTest, GivesTheBytesARunReadsAsMeant) {
  const RepairCase kCases[] = {
      // what, input, output, form, line ends made, mark, converted lines
      // Line ends
      {"already right", "A\r\nB\r\n", "A\r\nB\r\n", TextForm::kCp437},
      {"LF alone", "A\nB\nC\n", "A\r\nB\r\nC\r\n", TextForm::kCp437, 3},
      {"mixed", "A\r\nB\nC\r\n", "A\r\nB\r\nC\r\n", TextForm::kCp437, 1},
      {"CR alone", "A\rB\r", "A\r\nB\r\n", TextForm::kCp437, 2},
      {"no end after the last line", "A\nB", "A\r\nB", TextForm::kCp437, 1},
      {"empty", "", "", TextForm::kCp437},
      // Code page 437 keeps its bytes, box drawing and letters alike.
      {"code page 437",
       "\xC9\xCD\xBB B\x81"
       "cher\n",
       "\xC9\xCD\xBB B\x81"
       "cher\r\n",
       TextForm::kCp437, 1},
      // 1Ah ends the text a run reads: the bytes from it on stay.
      {"a lone 1Ah", "\x1A", "\x1A", TextForm::kCp437},
      {"1Ah after the last line", "A\n\x1A", "A\r\n\x1A", TextForm::kCp437, 1},
      {"what follows a 1Ah stays",
       "A\n\x1A"
       "B\nC\xC3\xBC\n",
       "A\r\n\x1A"
       "B\nC\xC3\xBC\n",
       TextForm::kCp437, 1},
      // UTF-8
      {"UTF-8",
       "B\xC3\xBC"
       "cher\r\nA\r\n\xC3\x84\r\n",
       "B\x81"
       "cher\r\nA\r\n\x8E\r\n",
       TextForm::kUtf8, 0, false, 2},
      {"UTF-8 with its mark",
       "\xEF\xBB\xBF"
       "1\nB\xC3\xBC\n",
       "1\r\nB\x81\r\n", TextForm::kUtf8, 2, true, 1},
      {"the UTF-8 mark alone",
       "\xEF\xBB\xBF"
       "1\r\n",
       "1\r\n", TextForm::kUtf8, 0, true},
      {"likenesses",
       "a\xE2\x80\x93"
       "b\xE2\x80\x94\xE2\x80\x9C"
       "c"
       "\xE2\x80\x9D\xE2\x80\x98\xE2\x80\x99\xE2\x80\xA6\xC2\xA0\r\n",
       "a-b-\"c\"''... \r\n", TextForm::kUtf8, 0, false, 1},
      // UTF-16, with and without its mark
      {"UTF-16 LE with its mark", "\xFF\xFE"s + std::string(kUtf16LeLine),
       "A\x81\r\n", TextForm::kUtf16LittleEndian, 0, true, 1},
      {"UTF-16 BE with its mark", "\xFE\xFF"s + std::string(kUtf16BeLine),
       "A\x81\r\n", TextForm::kUtf16BigEndian, 0, true, 1},
      {"UTF-16 LE without a mark",
       std::string(kUtf16LeLine) + std::string(kUtf16LeLine),
       "A\x81\r\nA\x81\r\n", TextForm::kUtf16LittleEndian, 0, false, 2},
      {"UTF-16 BE without a mark",
       std::string(kUtf16BeLine) + std::string(kUtf16BeLine),
       "A\x81\r\nA\x81\r\n", TextForm::kUtf16BigEndian, 0, false, 2},
      {"UTF-16 LE of LF line ends",
       "\xFF\xFE"
       "A\0\n\0B\0\n\0"s,
       "A\r\nB\r\n", TextForm::kUtf16LittleEndian, 2, true, 2},
      // Windows-1252, only where it is named
      {"Windows-1252",
       "Biblioth\xE8que\nB\xFC"
       "cher \x96 \x93"
       "x\x94\r\n",
       "Biblioth\x8Aque\r\nB\x81"
       "cher - \"x\"\r\n",
       TextForm::kWindows1252, 1, false, 2, true},
      {"Windows-1252 of ASCII", "A\r\n", "A\r\n", TextForm::kWindows1252, 0,
       false, 0, true},
  };
  for (const RepairCase& c : kCases) {
    SCOPED_TRACE(c.what);
    RepairRules rules;
    rules.windows_1252 = c.windows_1252;
    const TextRepair repair = RepairText(c.input, rules);
    EXPECT_FALSE(repair.Refused()) << repair.refusal;
    EXPECT_EQ(repair.bytes, c.output);
    EXPECT_EQ(repair.form, c.form);
    EXPECT_EQ(repair.line_ends_made, c.line_ends_made);
    EXPECT_EQ(repair.byte_order_mark, c.byte_order_mark);
    EXPECT_EQ(repair.converted_lines, c.converted_lines);
    EXPECT_EQ(repair.Changed(), c.input != c.output);
    // A repaired text needs no second repair.
    RepairRules again;
    const TextRepair second = RepairText(repair.bytes, again);
    EXPECT_FALSE(second.Refused());
    EXPECT_FALSE(second.Changed());
    EXPECT_EQ(second.bytes, repair.bytes);
  }
}

TEST(RepairTextTest, WindowsTextIsNeverGuessed) {
  // Letters of Windows-1252 read as code page 437 bytes unless named so.
  const TextRepair repair = RepairText("Biblioth\xE8que\r\n", {});
  EXPECT_EQ(repair.form, TextForm::kCp437);
  EXPECT_FALSE(repair.Changed());
}

TEST(RepairTextTest, NamesEachLikenedCharacterWhereAnEditorShowsIt) {
  // The mark takes no column; LF alone ends line 1.
  const TextRepair repair =
      RepairText("\xEF\xBB\xBF\xE2\x80\x93\nab\xC3\xBC\xE2\x80\xA6\n", {});
  ASSERT_EQ(repair.likened.count, 2U);
  EXPECT_EQ(CharacterPlace(repair.likened.named[0]),
            "line 1, column 1: U+2013");
  EXPECT_EQ(CharacterPlace(repair.likened.named[1]),
            "line 2, column 4: U+2026");
}

TEST(RepairTextTest, RefusesACharacterWithoutAFormNamingTheFirstTen) {
  std::string input = "\xE2\x98\x83 \xF0\x9F\x98\x80\n";     // U+2603 U+1F600
  for (int i = 0; i < 11; ++i) input += "\xE2\x82\xAC\r\n";  // U+20AC
  const TextRepair repair = RepairText(input, {});
  EXPECT_TRUE(repair.Refused());
  EXPECT_TRUE(repair.bytes.empty());
  EXPECT_EQ(repair.uncoded.count, 13U);
  ASSERT_EQ(repair.uncoded.named.size(), kNamedCharacters);
  EXPECT_EQ(CharacterPlace(repair.uncoded.named[0]),
            "line 1, column 1: U+2603");
  EXPECT_EQ(CharacterPlace(repair.uncoded.named[1]),
            "line 1, column 3: U+1F600");
  EXPECT_EQ(CharacterPlace(repair.uncoded.named[9]),
            "line 9, column 1: U+20AC");
}

TEST(RepairTextTest, RefusesWhatCannotBeToldOrIsNotWhatItIsNamed) {
  const struct {
    const char* what;
    std::string input;
    bool windows_1252;
    std::string refusal;
  } kCases[] = {
      {"UTF-8 and code page 437 bytes",
       "B\xC3\xBC"
       "cher\r\nB\x81"
       "cher\r\n",
       false,
       "it holds UTF-8 text (line 1) and bytes that are no UTF-8 (line 2), "
       "so which characters were meant cannot be told"},
      {"the UTF-8 mark before code page 437 bytes",
       "\xEF\xBB\xBF"
       "A\r\nB\x81\r\n",
       false,
       "it holds UTF-8 text (the UTF-8 byte order mark) and bytes that are "
       "no UTF-8 (line 2), so which characters were meant cannot be told"},
      {"UTF-16 of an odd length",
       "\xFF\xFE"
       "A\0B"s,
       false, "it begins as UTF-16 LE text but has an odd number of bytes"},
      {"UTF-16 named Windows-1252",
       "\xFF\xFE"
       "A\0"s,
       true, "it is UTF-16 LE text, not Windows-1252"},
      {"UTF-8 named Windows-1252",
       "\xEF\xBB\xBF"
       "A\r\n",
       true,
       "it begins with the UTF-8 byte order mark, so it is UTF-8 text, not "
       "Windows-1252"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    RepairRules rules;
    rules.windows_1252 = c.windows_1252;
    const TextRepair repair = RepairText(c.input, rules);
    EXPECT_TRUE(repair.Refused());
    EXPECT_EQ(repair.refusal, c.refusal);
    EXPECT_TRUE(repair.bytes.empty());
  }
}

TEST(RepairTextTest, TheKeptLineKeepsItsBytesAndGetsItsLineEnd) {
  std::string asked_with;
  RepairRules rules;
  rules.kept_line_of = [&](std::string_view line_1) {
    asked_with = line_1;
    return 3;
  };
  // Line 3 is the kept one: a UTF-8 folder name stays UTF-8, and its bytes
  // are left out of telling the text's form.
  const TextRepair utf8 = RepairText(
      "1\nD\xC3\xBCr\nB\xC3\xBC"
      "cher/\nT\xC3\xBC\n",
      rules);
  EXPECT_EQ(asked_with, "1");
  EXPECT_EQ(utf8.bytes,
            "1\r\nD\x81r\r\nB\xC3\xBC"
            "cher/\r\nT\x81\r\n");
  EXPECT_EQ(utf8.converted_lines, 2U);
  EXPECT_TRUE(utf8.kept_line_beyond_ascii);
  // In a code page 437 text a UTF-8 kept line makes no mixed text.
  const TextRepair cp437 = RepairText(
      "1\r\nD\x81r\r\nB\xC3\xBC"
      "cher/\r\n",
      rules);
  EXPECT_FALSE(cp437.Refused());
  EXPECT_FALSE(cp437.Changed());
  // In UTF-16 it is written in UTF-8; line 1 is asked as ASCII.
  const TextRepair utf16 = RepairText(
      "\xFF\xFE\xFC\0"
      "1\0\n\0\n\0B\0\xFC\0/\0\n\0"s,
      rules);
  EXPECT_EQ(asked_with, "?1");
  EXPECT_EQ(utf16.bytes,
            "\x81"
            "1\r\n\r\nB\xC3\xBC/\r\n");
}

}  // namespace
}  // namespace qav
