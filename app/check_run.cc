#include "app/check_run.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/program.h"
#include "failure/failure.h"
#include "header/config_file.h"
#include "header/listing_scan.h"
#include "header/number_fields.h"
#include "header/text_fields.h"
#include "numtext/double_text.h"
#include "numtext/int16.h"
#include "numtext/numeric_value.h"
#include "platform/host_names.h"
#include "textio/cp437.h"
#include "textio/line_files.h"

namespace qav {
namespace {

constexpr std::size_t kRoleWidth = 30;

// The roles of the five colour lines, in their order after the titles.
constexpr std::string_view kColourRoles[] = {
    "colour of the frame", "colour of the ornaments", "colour of the titles",
    "colour of the values", "colour of the labels"};

// The report as it grows, and the step under way, which a failure names.
class CheckReport final {
 public:
  void Add(std::string_view line) {
    text_ += line;
    text_ += '\n';
  }
  void Warn(std::string_view warning) {
    Add(std::string(kRowIndent, ' ') + "warning: " + std::string(warning));
  }
  void Note(std::string_view note) {
    Add(std::string(kRowIndent, ' ') + "note: " + std::string(note));
  }
  void SetStep(std::string step) { step_ = std::move(step); }
  void CountHeader() { ++headers_; }

  // The report with its last line: the headers a run would write and how
  // it would end.
  std::string Closed(const std::optional<FailureNumber>& failure) const {
    std::string verdict =
        "Headers a run would write: " + std::to_string(headers_) + "; ";
    if (!failure) return text_ + verdict + "a run would end normally\n";
    return text_ + verdict + "a run would fail " + step_ + ": " +
           std::string(FailureText(*failure)) + " (" +
           std::to_string(static_cast<int>(*failure)) + ")\n";
  }

 private:
  static constexpr std::size_t kRowIndent = 8;
  std::string text_;
  std::string step_ = "loading QAV.CFG";
  int headers_ = 0;
};

// `text` in double quotes, each byte as the code page 437 character it
// shows, control bytes too.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char byte : text) AppendShownAsUtf8(byte, out);
  out += '"';
  return out;
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// A number text without its sign position's blank.
std::string Unsigned(std::string number_text) {
  if (!number_text.empty() && number_text[0] == ' ') number_text.erase(0, 1);
  return number_text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsPlainWholeNumber(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

bool IsColourCode(std::string_view code) {
  return code.size() == kColourCodeBytes && code[0] == '@' && code[1] == 'X' &&
         IsHexDigit(code[2]) && IsHexDigit(code[3]);
}

bool StartsWithDrive(std::string_view name) {
  const char c = name.empty() ? '\0' : name[0];
  return name.size() >= 2 && name[1] == ':' &&
         ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

// What a line does for a configuration of `count` directories.
struct LineRole {
  enum class Kind { kCount, kDescription, kPath, kTitle, kColour, kUnused };
  Kind kind;
  std::string name;
  int width = 0;  // of the field a description or title fills
};

LineRole RoleOf(int line, int count) {
  using enum LineRole::Kind;
  if (line == 1) return {kCount, "count"};
  if (line <= count + 1) {
    return {kDescription,
            "description of directory " + std::to_string(line - 1),
            kDescriptionWidth};
  }
  const int after = line - count - 1;  // 1 for the path prefix
  if (after == 1) return {kPath, "path prefix"};
  if (after == 2) return {kTitle, "title 1", kTitle1Width};
  if (after == 3) return {kTitle, "title 2", kTitle2Width};
  if (after <= kLinesAfterDescriptions) {
    return {kColour,
            std::string(kColourRoles[static_cast<std::size_t>(after - 4)])};
  }
  return {kUnused, "not used"};
}

// The text of a line as its role uses it.
std::string ShownLine(const LineRole& role, const std::string& text) {
  if (role.kind != LineRole::Kind::kColour || text.size() <= kColourCodeBytes) {
    return Quoted(text);
  }
  return Quoted(text.substr(0, kColourCodeBytes)) +
         ", then ignored: " + Quoted(text.substr(kColourCodeBytes));
}

void WarnFieldText(CheckReport& report, const LineRole& role,
                   const std::string& text) {
  if (role.kind == LineRole::Kind::kDescription && text.empty()) {
    report.Warn("empty: the header shows no description");
  }
  const auto width = static_cast<std::size_t>(role.width);
  if (text.size() > width) {
    report.Warn(std::to_string(text.size() - width) +
                " characters cut to fit " + std::to_string(width) +
                " columns: the header shows " + Quoted(text.substr(0, width)));
  }
}

void WarnColourCode(CheckReport& report, const std::string& text) {
  const std::string code = text.substr(0, kColourCodeBytes);
  if (code.empty()) {
    report.Warn("empty: its slots stay blank");
  } else if (code.size() < kColourCodeBytes) {
    report.Warn("shorter than 4 bytes: only " + std::to_string(code.size()) +
                " bytes of each 4-byte slot are laid, the rest stays blank");
  } else if (!IsColourCode(code)) {
    report.Warn(
        "not \"@X\" and two hexadecimal digits: laid into the header as it "
        "stands");
  }
}

void AddLine(CheckReport& report, const ConfigLines& lines, int line,
             int count) {
  const LineRole role = RoleOf(line, count);
  const bool present = static_cast<std::size_t>(line) <= lines.size();
  const std::string text =
      present ? lines[static_cast<std::size_t>(line - 1)] : "";
  report.Add("Line " + Padded(std::to_string(line), 5) +
             Padded(role.name, kRoleWidth) +
             (present ? ShownLine(role, text) : "no such line: read as empty"));
  if (role.kind == LineRole::Kind::kColour) WarnColourCode(report, text);
  if (role.width > 0) WarnFieldText(report, role, text);
}

// Reports line 1 and gives the count a run reads from it; raises what a
// run raises for it.
int AddCountLine(CheckReport& report, const ConfigLines& lines) {
  AddLine(report, lines, 1, 0);
  const std::string text = lines.empty() ? "" : lines[0];
  const int count = RoundToInt16(NumericValue(text));
  if (!IsPlainWholeNumber(text)) {
    report.Warn("not a plain whole number: read as " + std::to_string(count));
  }
  return count;
}

HeaderConfig AddConfiguration(CheckReport& report, const ConfigFileRead& read) {
  const ConfigLines& lines = read.lines;
  const std::size_t total = lines.size() + read.lines_past_room;
  report.Add("QAV.CFG: " + std::to_string(total) + " lines");
  const int count = AddCountLine(report, lines);
  report.SetStep("loading QAV.CFG, whose count is " + std::to_string(count));
  HeaderConfig config = DeriveHeaderConfig(lines);
  const int last = std::max(static_cast<int>(lines.size()),
                            count + 1 + kLinesAfterDescriptions);
  for (int line = 2; line <= last; ++line) {
    AddLine(report, lines, line, count);
  }
  if (read.lines_past_room > 0) {
    report.Add("Lines " + std::to_string(kConfigLineRoom + 1) + " to " +
               std::to_string(total));
    report.Warn(std::to_string(read.lines_past_room) + " lines past line " +
                std::to_string(kConfigLineRoom) + " are ignored");
  }
  return config;
}

std::string PlaceText(const PrefixPlace& place) {
  if (place.folder.empty()) return "the current folder";
  return "the folder " + Quoted(place.folder) +
         (place.folder_exists ? ", which exists" : ", which does not exist");
}

void AddPathPrefix(CheckReport& report, Host& host, const std::string& prefix) {
  report.SetStep("looking up the path prefix");
  const PrefixPlace place = host.InspectPrefix(prefix);
  std::string line = "Path prefix " + Quoted(prefix) + ": ";
  if (StartsWithDrive(prefix)) {
    const std::string variable = DriveVariableName(prefix[0]);
    if (!place.drive_mapped) {
      report.Add(line + "drive " + prefix.substr(0, 2) +
                 " is not mapped to a folder (" + variable + " is not set)");
      return;
    }
    line += "drive " + prefix.substr(0, 2) + " is " + variable + ", ";
  }
  report.Add(line + PlaceText(place));
  const char end = prefix.empty() ? '\\' : prefix.back();
  if (end != '\\' && end != '/' && !(prefix.size() == 2 && end == ':')) {
    report.Note(
        "it does not end in a backslash or slash, so every name begins with "
        "it: " +
        Quoted(prefix + "DIR1"));
  }
}

// How a byte total was made to fit its field, when it was.
std::string FittingNote(const std::string& field, double byte_total) {
  if (Unsigned(field) == Unsigned(DoubleText(byte_total))) return "";
  const char last = field.empty() ? ' ' : field.back();
  for (const ByteUnit& unit : kByteUnits) {
    if (last == unit.letter) {
      return " (in " + std::string(1, unit.letter) + ", units of " +
             std::to_string(static_cast<std::uint64_t>(unit.bytes)) + " bytes)";
    }
  }
  if (field.find('D') != std::string::npos) {
    return " (in exponent form, rounded to fit)";
  }
  return " (fraction digits dropped to fit)";
}

std::string OutlookText(WritingOutlook outlook) {
  switch (outlook) {
    case WritingOutlook::kNewFile:
      return "missing, would be created";
    case WritingOutlook::kExistingFile:
      return "exists, would be rewritten";
    case WritingOutlook::kFolder:
      return "a folder has this name, so it cannot be written";
    case WritingOutlook::kReadOnlyFile:
      return "read-only, so it cannot be written";
    case WritingOutlook::kRefusingFolder:
      return "missing, and its folder refuses new files";
    case WritingOutlook::kMissingFolder:
      return "missing, and so is its folder";
  }
  return "";
}

bool CanBeWritten(WritingOutlook outlook) {
  return outlook == WritingOutlook::kNewFile ||
         outlook == WritingOutlook::kExistingFile;
}

void AddDirectory(CheckReport& report, Host& host, LineFiles& files,
                  const HeaderConfig& config, int directory) {
  const std::string number = std::to_string(directory);
  const std::string listing = ListingFileName(config, directory);
  report.SetStep("at directory " + number + ", reading " + Quoted(listing));
  const ListingTotals totals = ScanListing(files, config, directory);
  report.Add("Directory " + number + ": listing " + Quoted(listing) +
             " exists: entries " + std::to_string(totals.file_count) +
             ", bytes " + Unsigned(DoubleText(totals.byte_total)));
  const std::string bytes = ByteTotalField(totals.byte_total);
  report.Add("    Files " + Quoted(FileCountField(totals.file_count)) +
             ", Bytes " + Quoted(bytes) +
             FittingNote(bytes, totals.byte_total));
  const std::string header = HeaderFileName(config, directory);
  report.SetStep("at directory " + number + ", writing " + Quoted(header));
  const WritingPlace place = host.InspectWriting(header);
  report.Add("    header " + Quoted(header) + ": " +
             OutlookText(place.outlook));
  if (!CanBeWritten(place.outlook)) RaiseFailure(place.failure);
  report.CountHeader();
}

void CheckSequence(CheckReport& report, Host& host, LineFiles& files) {
  const HeaderConfig config = AddConfiguration(report, ReadConfigLines(files));
  AddPathPrefix(report, host, config.listing_path);
  for (int directory = 1; directory <= config.directory_count; ++directory) {
    AddDirectory(report, host, files, config, directory);
  }
}

}  // namespace

int RunCheck(Host& host) {
  CheckReport report;
  std::optional<FailureNumber> failure;
  {
    LineFiles files(host);
    try {
      CheckSequence(report, host, files);
    } catch (const Failure& raised) {
      failure = raised.number();
    } catch (const std::bad_alloc&) {
      failure = FailureNumber::kOutOfMemory;
    }
  }
  return DeliverAnswer(host, report.Closed(failure),
                       failure ? static_cast<int>(*failure) : 0);
}

}  // namespace qav
