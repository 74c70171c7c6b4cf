// SPDX-License-Identifier: MIT
// The fix commands as the warnings write them: one word of the host's
// shell for the file's path, or words where no word names it safely.
#include "app/fix_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace qav {
namespace {

TEST(FixCommandTest, APathIsOneWordOfTheHostsShellOrNone) {
  struct Case {
    CommandShell shell;
    std::string_view path;
    std::optional<std::string_view> word;
  };
  constexpr CommandShell kSh = CommandShell::kPosix;
  constexpr CommandShell kWin = CommandShell::kWindows;
  // clang-format off
  const Case kCases[] = {
    {kSh,  "lists/DIR1",            "'lists/DIR1'"},
    {kSh,  "it's $(x) `y` %P%",     "'it'\\''s $(x) `y` %P%'"},
    {kSh,  "B\xC3\xBC" "cher/DIR1", "'B\xC3\xBC" "cher/DIR1'"},  // UTF-8 as it is
    {kSh,  "-lists/DIR1",           "'./-lists/DIR1'"},          // no option
    // Bytes that are no UTF-8, or control bytes: made by printf, exactly.
    {kSh,  "B\x81" "cher/%\\'\x1B", "\"$(printf 'B\\201cher/%%\\\\'\\''\\033')\""},
    {kSh,  "DIR1\n",                std::nullopt},  // $(...) drops the LF
    {kWin, "D:\\Files\\LISTS\\DIR2", "\"D:\\Files\\LISTS\\DIR2\""},
    {kWin, "D:\\B\xC3\xBC" "cher\\it's & (1)\\DIR1",
                                    "\"D:\\B\xC3\xBC" "cher\\it's & (1)\\DIR1\""},
    {kWin, "-DIR1",                 "\".\\-DIR1\""},
    {kWin, "D:\\100%\\DIR1",        std::nullopt},  // cmd.exe expands %
    {kWin, "D:\\a!b\\DIR1",         std::nullopt},
    {kWin, "D:\\$home\\DIR1",       std::nullopt},  // PowerShell expands $
    {kWin, "D:\\a`b\\DIR1",         std::nullopt},
    {kWin, "D:\\a\xE2\x80\x9D" "b\\DIR1", std::nullopt},  // a curly quote
    {kWin, "D:\\a\"b",              std::nullopt},
    {kWin, "D:\\a\tb",              std::nullopt},
    {kWin, "D:\\lists\\",           std::nullopt},  // \" escapes the quote
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    const std::optional<std::string> word = ShellWordOf(c.shell, c.path);
    ASSERT_EQ(word.has_value(), c.word.has_value()) << word.value_or("");
    if (word) {
      EXPECT_EQ(*word, *c.word);
    }
  }
}

TEST(FixCommandTest, TheAdviceIsTheCommandOrWordsThatShowThePath) {
  EXPECT_EQ(FixAdvice(CommandShell::kPosix, "", "lists/dir1"),
            "qav40 --fix 'lists/dir1'");
  EXPECT_EQ(FixAdvice(CommandShell::kWindows, "--windows-1252", "QAV.CFG"),
            "qav40 --fix --windows-1252 \"QAV.CFG\"");
  EXPECT_EQ(FixAdvice(CommandShell::kWindows, "", "D:\\100%\\B\xC3\xBC"),
            "qav40 --fix and the file's path, which holds a character that "
            "cmd.exe or PowerShell reads inside double quotes, so write it "
            "for your shell: \"D:\\100%\\B\xC3\xBC\"");
}

}  // namespace
}  // namespace qav
