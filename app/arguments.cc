#include "app/arguments.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/check_run.h"
#include "app/program.h"
#include "failure/failure.h"
#include "failure/failure_report.h"

#ifndef QAV_VERSION
#error "QAV_VERSION is set by the build from the project version"
#endif
#ifndef QAV_MANUAL_PATH
#define QAV_MANUAL_PATH "man/qav40.1 in the source tree"
#endif

namespace qav {
namespace {

struct LoneOption {
  std::string_view name;
  CommandRequest request;
};

// The options answered in place of a run when one stands alone.
constexpr std::array<LoneOption, 3> kLoneOptions = {{
    {"--help", CommandRequest::kHelp},
    {"--version", CommandRequest::kVersion},
    {"--check", CommandRequest::kCheck},
}};

}  // namespace

std::optional<std::string_view> UnknownOption(
    std::span<const std::string_view> arguments) {
  for (const std::string_view argument : arguments) {
    if (!argument.starts_with("--")) continue;
    const bool known = std::ranges::any_of(
        kLoneOptions,
        [&](const LoneOption& option) { return argument == option.name; });
    if (!known) return argument;
  }
  return std::nullopt;
}

CommandRequest RequestFor(std::span<const std::string_view> arguments) {
  if (UnknownOption(arguments)) return CommandRequest::kRefuse;
  if (arguments.size() != 1) return CommandRequest::kRun;
  for (const LoneOption& option : kLoneOptions) {
    if (arguments[0] == option.name) return option.request;
  }
  return CommandRequest::kRun;
}

std::string UsageText() {
  return "Usage: qav40 [--help | --version | --check]\n"
         "Writes the display header DIR<n>.HED beside each listing DIR<n>\n"
         "that QAV.CFG configures. Run it from the folder that holds "
         "QAV.CFG;\n"
         "it reads QAV.CFG and the listings and writes only the headers.\n"
         "--check: a dry run that writes nothing: shows each line of QAV.CFG\n"
         "with its role and warnings, and what each header would show.\n"
         "Exit status: 0 after a normal run, else the failure's number\n"
         "(53 File not found, ...); 2 for an unknown option (an argument\n"
         "that begins with -- and is none of these).\n"
         "Manual: man qav40 (" QAV_MANUAL_PATH ")\n";
}

std::string VersionText() { return "qav40 " QAV_VERSION "\n"; }

std::optional<int> AnswerLoneOption(Host& host, int argc,
                                    const char* const* argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  switch (RequestFor(arguments)) {
    case CommandRequest::kHelp:
      return DeliverAnswer(host, UsageText(), 0);
    case CommandRequest::kVersion:
      return DeliverAnswer(host, VersionText(), 0);
    case CommandRequest::kCheck:
      return RunCheck(host);
    case CommandRequest::kRefuse:
      host.WriteStandardError("qav40: unknown option '" +
                              ShownSafely(*UnknownOption(arguments)) + "'\n" +
                              UsageText());
      return kRefusedCommandLineStatus;
    case CommandRequest::kRun:
      break;
  }
  return std::nullopt;
}

}  // namespace qav
