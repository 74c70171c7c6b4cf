// SPDX-License-Identifier: MIT
#include "app/arguments.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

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

// The option that fixes the files named after it, and the option that
// goes with it alone.
constexpr std::string_view kFixOption = "--fix";
constexpr std::string_view kWindows1252Option = "--windows-1252";
// In a command line of `--fix`, what ends its options.
constexpr std::string_view kEndOfOptions = "--";

const LoneOption* LoneOptionNamed(std::string_view argument) {
  const auto* found =
      std::ranges::find(kLoneOptions, argument, &LoneOption::name);
  return found == kLoneOptions.end() ? nullptr : found;
}

bool IsOptionName(std::string_view argument) {
  return LoneOptionNamed(argument) != nullptr || argument == kFixOption ||
         argument == kWindows1252Option;
}

// The arguments that are read as options: all of them, but in a command
// line of `--fix` only those before "--".
std::span<const std::string_view> OptionPart(
    std::span<const std::string_view> arguments) {
  const auto end = std::ranges::find(arguments, kEndOfOptions);
  if (std::ranges::find(arguments.begin(), end, kFixOption) == end) {
    return arguments;
  }
  return arguments.first(static_cast<std::size_t>(end - arguments.begin()));
}

bool AsksForFix(std::span<const std::string_view> arguments) {
  return std::ranges::find(OptionPart(arguments), kFixOption) !=
         OptionPart(arguments).end();
}

// The first of the arguments that is one of the program's options.
const LoneOption* FirstLoneOption(std::span<const std::string_view> arguments) {
  for (const std::string_view argument : arguments) {
    if (const LoneOption* option = LoneOptionNamed(argument)) return option;
  }
  return nullptr;
}

// Why a command line of `--fix`, or one with an option of it, is refused.
std::optional<std::string> FixRefusal(
    std::span<const std::string_view> arguments) {
  if (!AsksForFix(arguments)) {
    if (std::ranges::find(arguments, kWindows1252Option) != arguments.end()) {
      return "qav40: option '" + std::string(kWindows1252Option) +
             "' goes only with --fix\n";
    }
    return std::nullopt;
  }
  if (FixRequestOf(arguments).files.empty()) {
    return "qav40: option '" + std::string(kFixOption) +
           "' needs the files to fix\n";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> UnknownOption(
    std::span<const std::string_view> arguments) {
  for (const std::string_view argument : OptionPart(arguments)) {
    if (argument.starts_with("--") && !IsOptionName(argument)) {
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
    if (const LoneOption* option = FirstLoneOption(OptionPart(arguments))) {
      return "qav40: option '" + std::string(option->name) +
             "' takes no other argument\n";
    }
  }
  if (auto refusal = FixRefusal(arguments)) return refusal;
  for (const std::string_view argument : OptionPart(arguments)) {
    for (const auto& [form, meant] : kSingleDashForms) {
      if (argument == form) {
        return "qav40: unknown option '" + std::string(form) +
               "': did you mean " + std::string(meant) + "?\n";
      }
    }
  }
  return std::nullopt;
}

FixRequest FixRequestOf(std::span<const std::string_view> arguments) {
  FixRequest request;
  const std::span<const std::string_view> options = OptionPart(arguments);
  for (const std::string_view argument : options) {
    if (argument == kWindows1252Option) {
      request.windows_1252 = true;
    } else if (argument != kFixOption) {
      request.files.push_back(argument);
    }
  }
  // What follows the "--" that ends the options, if any.
  for (std::size_t i = options.size() + 1; i < arguments.size(); ++i) {
    request.files.push_back(arguments[i]);
  }
  return request;
}

NameRules NameRulesFor(std::span<const std::string_view> arguments) {
  return AsksForFix(arguments) ? NameRules::kGivenFiles
                               : NameRules::kConfigured;
}

CommandRequest RequestFor(std::span<const std::string_view> arguments) {
  if (RefusalFor(arguments)) return CommandRequest::kRefuse;
  if (AsksForFix(arguments)) return CommandRequest::kFix;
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
         "       qav40 --fix [--windows-1252] FILE...\n"
         "Writes the display header DIR<n>.HED beside each listing DIR<n>\n"
         "that QAV.CFG configures. Run it from the folder that holds "
         "QAV.CFG;\n"
         "it reads QAV.CFG and the listings and writes only the headers.\n"
         "--check: a dry run that writes nothing: shows each line of QAV.CFG\n"
         "with its role and warnings, and what each header would show.\n"
         "--fix: rewrites each FILE (QAV.CFG or a listing) as a run reads\n"
         "it: CR LF line ends, code page 437 from UTF-8 or UTF-16, no byte\n"
         "order mark; --windows-1252 converts from that code page. The old\n"
         "bytes are kept beside it in FILE.orig.\n"
         "Exit status: 0 after a normal run, else the failure's number\n"
         "(53 File not found, ...); 2 for a refused command line: an\n"
         "unknown option (an argument that begins with -- and is none of\n"
         "these) or one of these with any other argument, and for a file\n"
         "that --fix refuses.\n"
         "Manual: " QAV_MANUAL "\n";
}

std::string VersionText() { return "qav40 " QAV_VERSION "\n"; }

}  // namespace qav
