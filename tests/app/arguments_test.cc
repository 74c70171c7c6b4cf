// SPDX-License-Identifier: MIT
// The command line: a lone --help, --version or --check is answered in
// place of a run, an unknown option, an option with another argument or an
// option written with one dash refuses the command line, and any other
// command line asks for a run.
#include "app/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qav {
namespace {

TEST(RequestForTest, OnlyALoneKnownOptionIsAnsweredAndAnUnknownOneRefused) {
  using enum CommandRequest;
  const struct {
    std::vector<std::string_view> arguments;
    CommandRequest request;
  } kCases[] = {
      {{}, kRun},
      {{"--help"}, kHelp},
      {{"--version"}, kVersion},
      {{"--check"}, kCheck},
      // The forms of a request for the usage, alone.
      {{"-h"}, kHelp},
      {{"-?"}, kHelp},
      {{"/?"}, kHelp},
      {{"-help"}, kHelp},
      // Anything else is ignored.
      {{"-h", "extra"}, kRun},
      {{"extra", "/?"}, kRun},
      {{"-H"}, kRun},
      {{"/h"}, kRun},
      {{"-"}, kRun},
      {{"-x"}, kRun},
      {{"-chek"}, kRun},
      {{"/check"}, kRun},
      {{"check"}, kRun},
      {{"DIR1", "x"}, kRun},
      {{""}, kRun},
      // An option with any other argument, wherever it stands.
      {{"--check", "--check"}, kRefuse},
      {{"--check", "DIR1"}, kRefuse},
      {{"--help", "please"}, kRefuse},
      {{"--help", "--version"}, kRefuse},
      {{"--version", "extra"}, kRefuse},
      {{"extra", "--help"}, kRefuse},
      {{"-x", "--check"}, kRefuse},
      {{"--check", ""}, kRefuse},
      {{"-h", "--check"}, kRefuse},
      // An option written with one dash, wherever it stands.
      {{"-check"}, kRefuse},
      {{"-version"}, kRefuse},
      {{"x", "-check"}, kRefuse},
      // An argument that begins with "--" and is no option, wherever it
      // stands.
      {{"--chek"}, kRefuse},
      {{"--CHECK"}, kRefuse},
      {{"--HELP"}, kRefuse},
      {{"--help="}, kRefuse},
      {{"--versio"}, kRefuse},
      {{"--check "}, kRefuse},
      {{"--"}, kRefuse},
      {{"extra", "--chek"}, kRefuse},
      {{"--check", "--chek"}, kRefuse},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
    EXPECT_EQ(RequestFor(c.arguments), c.request);
  }
}

TEST(UnknownOptionTest, NamesTheFirstArgumentThatIsNoOption) {
  const std::vector<std::string_view> arguments = {"-x", "--check", "--chek",
                                                   "--frob"};
  EXPECT_EQ(UnknownOption(arguments), "--chek");
  const std::vector<std::string_view> known = {"--help", "-x", "x--y"};
  EXPECT_EQ(UnknownOption(known), std::nullopt);
}

TEST(RefusalForTest, SaysWhyTheCommandLineIsRefused) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string_view line;
  } kCases[] = {
      {{"--chek"}, "qav40: unknown option '--chek'\n"},
      {{"--check", "--chek"}, "qav40: unknown option '--chek'\n"},
      {{"--check", "DIR1"},
       "qav40: option '--check' takes no other argument\n"},
      {{"x", "--help", "--check"},
       "qav40: option '--help' takes no other argument\n"},
      {{"--version", "-check"},
       "qav40: option '--version' takes no other argument\n"},
      {{"-check"}, "qav40: unknown option '-check': did you mean --check?\n"},
      {{"-version"},
       "qav40: unknown option '-version': did you mean --version?\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(RefusalFor(c.arguments), c.line);
  }
  for (const std::vector<std::string_view>& arguments :
       {std::vector<std::string_view>{}, {"--check"}, {"-h"}, {"x", "y"}}) {
    EXPECT_EQ(RefusalFor(arguments), std::nullopt);
  }
}

TEST(LoneOptionTest, UsageSaysWhatWhereExitStatusesAndTheManual) {
  const std::string usage = UsageText();
  for (std::string_view part :
       {"Usage: qav40 [--help | --version | --check]\n", "QAV.CFG",
        "DIR<n>.HED", "\n--check: a dry run that writes nothing",
        "\nExit status: 0 after a normal run, else the failure's number",
        "; 2 for a refused command line", "\nManual: "}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace qav
