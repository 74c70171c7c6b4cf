// SPDX-License-Identifier: MIT
#include "app/arguments.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "app/check_run.h"
#include "app/program.h"
#include "failure/failure.h"
#include "failure/failure_report.h"
#include "qav_version.h"

#ifndef QAV_MANUAL
#define QAV_MANUAL "man/qav40.1 in the source tree"
#endif

namespace qav {
namespace {

struct LoneOption {
  std::string_view name;
  CommandRequest request;
};

// The options answered in place of a run; each must stand alone.
constexpr std::array<LoneOption, 3> kLoneOptions = {{
    {"--help", CommandRequest::kHelp},
    {"--version", CommandRequest::kVersion},
    {"--check", CommandRequest::kCheck},
}};

// The forms of a request for the usage that people type on Linux and on
// Windows, answered as `--help` when one stands alone.
constexpr std::array<std::string_view, 4> kHelpForms = {"-h", "-?", "/?",
                                                        "-help"};

// Options written with one dash, which would otherwise make a real run, and
// the option meant.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2>
    kSingleDashForms = {{{"-check", "--check"}, {"-version", "--version"}}};

const LoneOption* LoneOptionNamed(std::string_view argument) {
  const auto* found =
      std::ranges::find(kLoneOptions, argument, &LoneOption::name);
  return found == kLoneOptions.end() ? nullptr : found;
}

// The first of the arguments that is one of the program's options.
const LoneOption* FirstLoneOption(std::span<const std::string_view> arguments) {
  for (const std::string_view argument : arguments) {
    if (const LoneOption* option = LoneOptionNamed(argument)) return option;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string_view> UnknownOption(
    std::span<const std::string_view> arguments) {
  for (const std::string_view argument : arguments) {
    if (argument.starts_with("--") && LoneOptionNamed(argument) == nullptr) {
      return argument;
    }
  }
  return std::nullopt;
}

std::optional<std::string> RefusalFor(
    std::span<const std::string_view> arguments) {
  if (const auto unknown = UnknownOption(arguments)) {
    return "qav40: unknown option '" + ShownSafely(*unknown) + "'\n";
  }
  if (arguments.size() > 1) {
    if (const LoneOption* option = FirstLoneOption(arguments)) {
      return "qav40: option '" + std::string(option->name) +
             "' takes no other argument\n";
    }
  }
  for (const std::string_view argument : arguments) {
    for (const auto& [form, meant] : kSingleDashForms) {
      if (argument == form) {
        return "qav40: unknown option '" + std::string(form) +
               "': did you mean " + std::string(meant) + "?\n";
      }
    }
  }
  return std::nullopt;
}

CommandRequest RequestFor(std::span<const std::string_view> arguments) {
  if (RefusalFor(arguments)) return CommandRequest::kRefuse;
  if (arguments.size() != 1) return CommandRequest::kRun;
  if (const LoneOption* option = LoneOptionNamed(arguments[0])) {
    return option->request;
  }
  if (std::ranges::find(kHelpForms, arguments[0]) != kHelpForms.end()) {
    return CommandRequest::kHelp;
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
         "(53 File not found, ...); 2 for a refused command line: an\n"
         "unknown option (an argument that begins with -- and is none of\n"
         "these) or one of these with any other argument.\n"
         "Manual: " QAV_MANUAL "\n";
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
      host.WriteStandardError(*RefusalFor(arguments) + UsageText());
      return kRefusedCommandLineStatus;
    case CommandRequest::kRun:
      break;
  }
  return std::nullopt;
}

}  // namespace qav
