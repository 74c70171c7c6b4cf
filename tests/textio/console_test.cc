// SPDX-License-Identifier: MIT
#include "textio/console.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_host.h"

namespace qav {
namespace {

const std::string kCreating = "Creating & Updating  ";

TEST(ConsoleTest, RedirectedOutputGetsTheBytesWithCrLfAndNoColumnBreak) {
  FakeHost host;  // standard output redirected
  Console console(host);
  console.ClearScreen();
  const std::string long_name(100, 'n');
  console.Write(kCreating);
  console.WriteLine("DIR1.HED");
  console.Write(kCreating);
  console.WriteLine(long_name);
  console.Write(std::string("\xC4\x1B", 2));
  EXPECT_EQ(host.terminal_clears, 1) << "cleared even when redirected";
  EXPECT_EQ(host.standard_output, kCreating + "DIR1.HED\r\n" + kCreating +
                                      "\r\n" + long_name + "\r\n" +
                                      std::string("\xC4\x1B", 2));
}

TEST(ConsoleTest, NameStartsOnTheNextLineWhenItDoesNotFit) {
  struct Case {
    std::size_t name_length;
    bool redirected;
    std::string expected_after_creating;
  };
  const std::string n59(59, 'a'), n60(60, 'a');
  // clang-format off
  const Case cases[] = {
      // name  redirected  what follows "Creating & Updating  "
      {59,     false,      n59 + "\r\n"},
      {60,     false,      "\r\n" + n60 + "\r\n"},
      {59,     true,       n59 + "\r\n"},
      {60,     true,       "\r\n" + n60 + "\r\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.name_length) +
                 (c.redirected ? " redirected" : " on a terminal"));
    FakeHost host;
    host.stdout_redirected = c.redirected;
    Console console(host);
    console.ClearScreen();
    console.Write(kCreating);
    console.WriteLine(std::string(c.name_length, 'a'));
    console.WriteLine("next");
    EXPECT_EQ(host.standard_output,
              kCreating + c.expected_after_creating + "next\r\n");

    // The lead and the name as one console line: the same bytes, one write.
    FakeHost joined_host;
    joined_host.stdout_redirected = c.redirected;
    Console joined(joined_host);
    joined.ClearScreen();
    joined.WriteLine(kCreating, std::string(c.name_length, 'a'));
    EXPECT_EQ(joined_host.standard_output,
              kCreating + c.expected_after_creating);
    EXPECT_EQ(joined_host.standard_output_writes, 1);
  }
}

TEST(ConsoleTest, TerminalBreaksAtColumn80AndShowsCodePage437) {
  FakeHost host;
  host.stdout_redirected = false;
  Console console(host);
  console.WriteLine(std::string(85, 'x'));
  console.WriteLine(std::string("\xDA\xC4\xBF\x01\x1B", 5));
  EXPECT_EQ(host.standard_output, std::string(80, 'x') + "\r\n" +
                                      std::string(5, 'x') + "\r\n" +
                                      "┌─┐☺←\r\n");
}

TEST(ConsoleTest, TerminalWithoutUtf8GetsPlainAsciiOnly) {
  FakeHost host;
  host.stdout_redirected = false;
  host.utf8 = false;
  Console console(host);
  console.WriteLine(std::string("a\xC4\x1B[2Jb", 7));
  EXPECT_EQ(host.standard_output, "a??[2Jb\r\n");
}

}  // namespace
}  // namespace qav
