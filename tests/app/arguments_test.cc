// The command line: a lone --help, --version or --check is answered in
// place of a run; any other command line asks for a run.
#include "app/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qav {
namespace {

TEST(RequestForTest, OnlyALoneKnownOptionIsAnswered) {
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
      {{"--CHECK"}, kRun},
      {{"--help", "--version"}, kRun},
      {{"--version", "extra"}, kRun},
      {{"extra", "--help"}, kRun},
      {{"--HELP"}, kRun},
      {{"-h"}, kRun},
      {{"--help="}, kRun},
      {{"--versio"}, kRun},
      {{""}, kRun},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
    EXPECT_EQ(RequestFor(c.arguments), c.request);
  }
}

TEST(LoneOptionTest, UsageSaysWhatWhereExitStatusesAndTheManual) {
  const std::string usage = UsageText();
  for (std::string_view part :
       {"Usage: qav40 [--help | --version | --check]\n", "QAV.CFG",
        "DIR<n>.HED", "\n--check: a dry run that writes nothing",
        "\nExit status: 0 after a normal run, else the failure's number",
        "\nManual: man qav40 ("}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace qav
