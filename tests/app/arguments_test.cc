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
      // --fix takes files, and its one option, wherever they stand.
      {{"--fix", "QAV.CFG"}, kFix},
      {{"--fix", "--windows-1252", "DIR1", "DIR2"}, kFix},
      {{"DIR1", "--fix"}, kFix},
      {{"--fix", "-h"}, kFix},
      {{"--fix", "--", "--check"}, kFix},
      {{"--fix"}, kRefuse},
      {{"--fix", "--windows-1252"}, kRefuse},
      {{"--fix", "--"}, kRefuse},
      {{"--fix", "--check"}, kRefuse},
      {{"--fix", "--help", "DIR1"}, kRefuse},
      {{"--fix", "--chek", "DIR1"}, kRefuse},
      {{"--fix", "-check"}, kRefuse},
      {{"--windows-1252", "DIR1"}, kRefuse},
      {{"--", "--fix", "DIR1"}, kRefuse},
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
      {{"--fix"}, "qav40: option '--fix' needs the files to fix\n"},
      {{"--fix", "--windows-1252", "--"},
       "qav40: option '--fix' needs the files to fix\n"},
      {{"--fix", "DIR1", "--check"},
       "qav40: option '--check' takes no other argument\n"},
      {{"--windows-1252", "DIR1"},
       "qav40: option '--windows-1252' goes only with --fix\n"},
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

TEST(FixRequestOfTest, TakesEveryArgumentButItsOptionsAsAFile) {
  const struct {
    std::vector<std::string_view> arguments;
    bool windows_1252;
    std::vector<std::string_view> files;
  } kCases[] = {
      {{"--fix", "QAV.CFG", "DIR1"}, false, {"QAV.CFG", "DIR1"}},
      {{"DIR1", "--windows-1252", "--fix", "-x"}, true, {"DIR1", "-x"}},
      // After "--" every argument is a file, an option's name too.
      {{"--fix", "--", "--windows-1252", "--"},
       false,
       {"--windows-1252", "--"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments[1]);
    const FixRequest request = FixRequestOf(c.arguments);
    EXPECT_EQ(request.windows_1252, c.windows_1252);
    EXPECT_EQ(request.files, c.files);
    EXPECT_EQ(NameRulesFor(c.arguments), NameRules::kGivenFiles);
  }
  EXPECT_EQ(NameRulesFor(std::vector<std::string_view>{"--check"}),
            NameRules::kConfigured);
}

TEST(LoneOptionTest, UsageSaysWhatWhereExitStatusesAndTheManual) {
  const std::string usage = UsageText();
  for (std::string_view part :
       {"Usage: qav40 [--help | --version | --check]\n", "QAV.CFG",
        "DIR<n>.HED", "\n--check: a dry run that writes nothing",
        "\n       qav40 --fix [--windows-1252] FILE...\n", "\n--fix: ",
        "\nExit status: 0 after a normal run, else the failure's number",
        "; 2 for a refused command line", "\nManual: "}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace qav
