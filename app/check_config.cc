// SPDX-License-Identifier: MIT
#include "app/check_config.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/check_traps.h"
#include "app/quoted_text.h"
#include "numtext/digits.h"
#include "platform/host_names.h"
#include "textio/colour_code.h"

namespace qav {
namespace {

constexpr std::size_t kRoleWidth = 30;

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// One run of digits alone, with blanks around it or not: "3", "  3 ".
bool IsDigitRunInBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  return std::all_of(text.begin(), text.end(), IsDigit);
}

constexpr std::string_view kColourCodeForm =
    "write a colour code: \"@X\" and two hexadecimal digits, X in capitals, "
    "e.g. \"@X1F\"";

// The text of a line as its role uses it.
std::string ShownLine(const ConfigLineRole& role, const std::string& text) {
  if (role.kind != ConfigLineKind::kColour || text.size() <= kColourCodeBytes) {
    return ShownQuoted(text);
  }
  return ShownQuoted(text.substr(0, kColourCodeBytes)) +
         ", then ignored: " + ShownQuoted(text.substr(kColourCodeBytes));
}

void WarnFieldText(CheckReport& report, const ConfigLineRole& role,
                   const std::string& text) {
  if (role.kind == ConfigLineKind::kDescription && text.empty()) {
    report.Warn(
        "empty: the header shows no description; write the directory's "
        "description on this line");
  }
  const auto width = static_cast<std::size_t>(role.width);
  if (text.size() > width) {
    report.Warn(std::to_string(text.size() - width) +
                " characters cut to fit " + std::to_string(width) +
                " columns: the header shows " +
                ShownQuoted(text.substr(0, width)) + "; write at most " +
                std::to_string(width) + " characters");
  }
}

void WarnColourCode(CheckReport& report, const std::string& text) {
  const std::string code = text.substr(0, kColourCodeBytes);
  if (code.empty()) {
    report.Warn("empty: its slots stay blank; " + std::string(kColourCodeForm));
  } else if (code.size() < kColourCodeBytes) {
    report.Warn("shorter than 4 bytes: only " + std::to_string(code.size()) +
                " bytes of each 4-byte slot are laid, the rest stays blank; " +
                std::string(kColourCodeForm));
  } else if (!IsColourCode(code)) {
    report.Warn(
        "not \"@X\" and two hexadecimal digits: laid into the header as it "
        "stands; " +
        std::string(kColourCodeForm));
  }
}

// Why a count of 0 was read from line 1 `text` of `lines`.
std::string ZeroCountReason(const ConfigLines& lines, std::string_view text) {
  if (lines.empty()) return "QAV.CFG is empty";
  if (HasUtf16ByteOrderMark(text)) {
    return "QAV.CFG is written in UTF-16, so its number is not read";
  }
  if (text.starts_with(kByteOrderMark)) {
    return "line 1 begins with a byte order mark, so its number is not read";
  }
  if (text.find_first_not_of(' ') == std::string_view::npos) {
    return "line 1 is empty";
  }
  if (text.find_first_of("Oo") != std::string_view::npos &&
      text.find_first_not_of(" 0123456789Oo") == std::string_view::npos) {
    return "line 1 holds the letter O where a digit 0 may be meant";
  }
  if (IsDigitRunInBlanks(text)) return "line 1 says 0";
  return "line 1 does not begin with a number";
}

void AddLine(CheckReport& report, const ConfigLines& lines, int line,
             int count) {
  const ConfigLineRole role = ConfigLineRoleOf(line, count);
  const bool present = static_cast<std::size_t>(line) <= lines.size();
  const std::string text = ConfigLine(lines, line);
  report.Add("Line " + Padded(std::to_string(line), 5) +
             Padded(RoleName(role), kRoleWidth) +
             (present ? ShownLine(role, text) : "no such line: read as empty"));
  if (role.kind == ConfigLineKind::kColour) WarnColourCode(report, text);
  if (role.kind == ConfigLineKind::kDescription ||
      role.kind == ConfigLineKind::kTitle) {
    WarnFieldText(report, role, text);
  }
}

// Reports line 1 and gives the count a run reads from it; raises what a
// run raises for it.
std::int16_t AddCountLine(CheckReport& report, const ConfigLines& lines) {
  AddLine(report, lines, 1, 0);
  const std::string text = ConfigLine(lines, 1);
  const std::int16_t count = DirectoryCountOf(lines);
  if (!IsDigitRunInBlanks(text)) {
    report.Warn("not a plain whole number: read as " + std::to_string(count) +
                "; write the number of directories in digits, e.g. \"3\"");
  }
  if (count == 0) {
    report.Warn("a run writes no header: " + ZeroCountReason(lines, text) +
                "; write the number of directories on line 1, e.g. \"3\"");
  }
  return count;
}

// Whether the names that begin with `prefix` name files inside a folder:
// a prefix that is empty, a drive alone ("C:") or that ends in either
// slash, each of which separates a host path's folder from a name.
bool EndsFolderName(std::string_view prefix) {
  if (prefix.empty() || prefix.ends_with('\\') || prefix.ends_with('/')) {
    return true;
  }
  return prefix.size() == 2 && StartsWithDriveLetter(prefix);
}

std::string PlaceText(const PrefixPlace& place) {
  if (place.folder.empty()) return "the current folder";
  return "the folder " + ShownQuoted(place.folder) +
         (place.folder_exists ? ", which exists" : ", which does not exist");
}

}  // namespace

HeaderConfig AddConfiguration(CheckReport& report, Host& host,
                              const ConfigFileRead& read) {
  const ConfigLines& lines = read.lines;
  const std::uint64_t total = lines.size() + read.lines_past_room;
  report.Add("QAV.CFG: " + std::to_string(total) + " lines");
  AddTraps(report, host,
           ConfigurationTraps(read, HostPathLineOf(host, read.lines)),
           kConfigFileName);
  const std::int16_t count = AddCountLine(report, lines);
  report.SetStep("loading QAV.CFG, whose count is " + std::to_string(count));
  HeaderConfig config = DeriveHeaderConfig(lines, count);
  const int last =
      std::max(static_cast<int>(lines.size()), LastConfigLine(count));
  for (int line = 2; line <= last; ++line) {
    AddLine(report, lines, line, count);
  }
  if (read.lines_past_room > 0) {
    report.Add("Lines " + std::to_string(kConfigLineRoom + 1) + " to " +
               std::to_string(total));
    report.Warn(std::to_string(read.lines_past_room) + " lines past line " +
                std::to_string(kConfigLineRoom) +
                " are ignored; write no more than " +
                std::to_string(kConfigLineRoom) + " lines");
  }
  return config;
}

void AddPathPrefix(CheckReport& report, Host& host, const std::string& prefix) {
  report.SetStep("looking up the path prefix");
  const PrefixPlace place = host.InspectPrefix(prefix);
  std::string line = "Path prefix " + ShownQuoted(prefix) + ": ";
  if (StartsWithDriveLetter(prefix)) {
    const std::string variable = DriveVariableName(prefix[0]);
    if (!place.drive_mapped) {
      report.Add(line + "drive " + prefix.substr(0, 2) +
                 " is not mapped to a folder (" + variable + " is not set)");
      return;
    }
    line +=
        "drive " + prefix.substr(0, 2) + " is " +
        (place.hosts_drive ? std::string("the host's own drive") : variable) +
        ", ";
  }
  report.Add(line + PlaceText(place));
  if (EndsFolderName(prefix)) return;
  // "lists" beside a folder "lists": its files were meant. Either slash
  // ends a folder's name on every host.
  const std::string as_folder = prefix + "/";
  if (host.InspectPrefix(as_folder).folder_exists) {
    report.Warn(
        "it does not end in a backslash or slash, so every name "
        "begins with it: " +
        ShownQuoted(prefix + "DIR1") + "; to name the files in the folder " +
        ShownQuoted(prefix) + ", write " + ShownQuoted(as_folder));
    return;
  }
  report.Note(
      "it does not end in a backslash or slash, so every name begins with "
      "it: " +
      ShownQuoted(prefix + "DIR1"));
}

}  // namespace qav
