// SPDX-License-Identifier: MIT
#include "header/config_file.h"

#include <algorithm>
#include <string>
#include <utility>

#include "failure/failure.h"
#include "failure/failure_scope.h"
#include "numtext/int16.h"
#include "numtext/numeric_value.h"
#include "platform/host_names.h"

namespace qav {
namespace {

// The decimal digits of `directory`, without the sign position.
std::string DirectoryNumberText(int directory) {
  return std::string(
      WithoutSignBlank(Int16Text(static_cast<std::int16_t>(directory))));
}

// At most this many bytes of a line are quoted in a diagnostic, which is
// one line of standard error beside the file's name, the line number and
// the failure's text (the dry run quotes more in its rows).
constexpr std::size_t kDiagnosticQuotedBytes = 40;

// `text` in double quotes as its bytes are, cut to its first
// `kDiagnosticQuotedBytes` bytes and "..." when it is longer.
std::string RawQuotedHead(std::string_view text) {
  if (text.size() <= kDiagnosticQuotedBytes) {
    return '"' + std::string(text) + '"';
  }
  return '"' + std::string(text.substr(0, kDiagnosticQuotedBytes)) + "\"...";
}

// Why the count line `text` gave failure `number`, raised reading it.
std::string CountLineReason(FailureNumber number, std::string_view text) {
  if (number == FailureNumber::kTypeMismatch) {
    return "directory count " + RawQuotedHead(text) +
           " is not a whole number that fits";
  }
  return "directory count " + RawQuotedHead(text) +
         " is outside -32768 to 32767";
}

[[noreturn]] void RaiseCountOutOfRange(int count) {
  RaiseFailure(
      FailureNumber::kSubscriptOutOfRange,
      "directory count " + std::to_string(count) +
          (count < 0 ? " is below 0"
                     : " is above " + std::to_string(kMaxDirectoryCount)));
}

// Every failure of the derivation is one of the count on line 1.
class CountLineScope final : public FailureScope {
 public:
  explicit CountLineScope(const ConfigLines& lines) : lines_(lines) {}
  void AddTo(FailureNumber number, FailureContext& context) const override {
    if (context.file_name.empty()) context.file_name = kConfigFileName;
    if (context.line == 0) context.line = 1;
    if (context.reason.empty()) {
      context.reason = CountLineReason(number, ConfigLine(lines_, 1));
    }
  }

 private:
  const ConfigLines& lines_;
};

void DeriveDirectoryTexts(const ConfigLines& lines, HeaderConfig& config) {
  const int count = config.directory_count;
  if (count < 0 || count > kMaxDirectoryCount) RaiseCountOutOfRange(count);
  config.directories.resize(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) {
    config.directories[static_cast<std::size_t>(i - 1)].number_text =
        DirectoryNumberText(i);
  }
  for (int i = 1; i <= count; ++i) {
    config.directories[static_cast<std::size_t>(i - 1)].description =
        ConfigLine(lines, i + 1);
  }
}

}  // namespace

std::string ConfigLine(const ConfigLines& lines, int number) {
  if (number < 1 || static_cast<std::size_t>(number) > lines.size()) return {};
  return lines[static_cast<std::size_t>(number - 1)];
}

ConfigFileRead ReadConfigLines(LineFiles& files) {
  // A run reads QAV.CFG from the folder it runs from, so a missing one is
  // most often a run started elsewhere: its diagnostic names that folder.
  const FailureScopeOf where([](FailureNumber number, FailureContext& context) {
    if (number != FailureNumber::kFileNotFound) return;
    if (context.file_name != kConfigFileName) return;
    context.file_name += " (looked for in \"" + CurrentFolder() +
                         "\", the folder the program runs from)";
  });
  ConfigFileRead read;
  files.OpenInput(kInputFileNumber, kConfigFileName);
  while (!files.AtEnd(kInputFileNumber)) {
    std::string line = files.ReadLine(kInputFileNumber);
    if (read.lines.size() < kConfigLineRoom) {
      read.lines.push_back(std::move(line));
    } else {
      ++read.lines_past_room;
    }
  }
  read.signs = files.SignsOf(kInputFileNumber);
  read.lines_after_end_mark = files.LinesAfterEndMark(kInputFileNumber);
  files.CloseAll();
  return read;
}

ConfigLineRole ConfigLineRoleOf(int line, int count) {
  if (line == 1) return {ConfigLineKind::kCount, "count"};
  if (line <= count + 1) {
    return {ConfigLineKind::kDescription, "description of directory",
            kDescriptionWidth, nullptr, line - 1};
  }
  const int after = line - count - 2;  // 0 for the path prefix
  if (after >= kLinesAfterDescriptions) {
    return {ConfigLineKind::kUnused, "not used"};
  }
  return kRolesAfterDescriptions[static_cast<std::size_t>(after)];
}

std::string RoleName(const ConfigLineRole& role) {
  std::string name(role.label);
  if (role.kind == ConfigLineKind::kDescription) {
    name += " " + std::to_string(role.directory);
  }
  return name;
}

std::int16_t DirectoryCountOf(const ConfigLines& lines) {
  const CountLineScope count_failure(lines);
  return RoundToInt16(NumericValue(ConfigLine(lines, 1)));
}

HeaderConfig DeriveHeaderConfig(const ConfigLines& lines, std::int16_t count) {
  const CountLineScope count_failure(lines);
  HeaderConfig config;
  config.directory_count = count;
  const int n = config.directory_count;
  DeriveDirectoryTexts(lines, config);
  int line = n + 2;
  for (const ConfigLineRole& role : kRolesAfterDescriptions) {
    std::string text = ConfigLine(lines, line++);
    if (role.kind == ConfigLineKind::kColour) {
      text.resize(std::min(text.size(), static_cast<std::size_t>(role.width)));
    }
    config.*role.member = std::move(text);
  }
  return config;
}

HeaderConfig DeriveHeaderConfig(const ConfigLines& lines) {
  return DeriveHeaderConfig(lines, DirectoryCountOf(lines));
}

HeaderConfig LoadConfiguration(LineFiles& files) {
  return DeriveHeaderConfig(ReadConfigLines(files).lines);
}

std::string ListingFileName(const HeaderConfig& config, int directory) {
  const DirectoryText& text =
      config.directories[static_cast<std::size_t>(directory - 1)];
  return config.listing_path + "DIR" + text.number_text;
}

std::string HeaderFileName(const HeaderConfig& config, int directory) {
  return ListingFileName(config, directory) + ".HED";
}

}  // namespace qav
