// The command line: a lone --help, --version or --check is answered in
// place of a run, an unknown option refuses the command line, and any other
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
      {{"--check", "--check"}, kRun},
      {{"--help", "--version"}, kRun},
      {{"--version", "extra"}, kRun},
      {{"extra", "--help"}, kRun},
      {{"-h"}, kRun},
      {{"-check"}, kRun},
      {{"/?"}, kRun},
      {{""}, kRun},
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

TEST(LoneOptionTest, UsageSaysWhatWhereExitStatusesAndTheManual) {
  const std::string usage = UsageText();
  for (std::string_view part :
       {"Usage: qav40 [--help | --version | --check]\n", "QAV.CFG",
        "DIR<n>.HED", "\n--check: a dry run that writes nothing",
        "\nExit status: 0 after a normal run, else the failure's number",
        "; 2 for an unknown option", "\nManual: man qav40 ("}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace qav
