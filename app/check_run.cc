#include "app/check_run.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/check_traps.h"
#include "app/program.h"
#include "failure/failure.h"
#include "failure/failure_report.h"
#include "failure/failure_scope.h"
#include "header/config_file.h"
#include "header/directory_plan.h"
#include "header/number_fields.h"
#include "numtext/double_text.h"
#include "platform/host_names.h"
#include "textio/line_files.h"

namespace qav {
namespace {

constexpr std::size_t kRoleWidth = 30;

// The report as it grows, the step under way, which a failure names, and
// the first failure met, the one a run stops at.
class CheckReport final {
 public:
  void Add(std::string_view line) {
    text_ += line;
    text_ += '\n';
  }
  void Warn(std::string_view warning) {
    Add(std::string(kRowIndent, ' ') + "warning: " + std::string(warning));
    ++warnings_;
  }
  // A row below a warning, which it details.
  void Detail(std::string_view row) {
    Add(std::string(kRowIndent + 4, ' ') + std::string(row));
  }
  void Note(std::string_view note) {
    Add(std::string(kRowIndent, ' ') + "note: " + std::string(note));
  }
  void SetStep(std::string step) { step_ = std::move(step); }
  void CountHeader() {
    if (!first_failure_) ++headers_;
  }
  bool Failed() const { return first_failure_.has_value(); }

  // Adds `failure`, met at the step under way, with the diagnostic line a
  // run writes for it.
  void AddFailure(const Failure& failure) {
    Add("    a run fails here: " + NumberedText(failure.number()));
    std::string diagnostic = FailureDiagnostic(failure);
    diagnostic.pop_back();  // its LF
    Add(std::string(kRowIndent, ' ') + diagnostic);
    if (!first_failure_) first_failure_ = {failure.number(), step_};
  }

  // The report with its last line: the headers a run would write, how it
  // would end and how many warnings the report gives.
  std::string Closed() const {
    std::string verdict =
        "Headers a run would write: " + std::to_string(headers_) + "; ";
    if (!first_failure_) {
      verdict += "a run would end normally";
    } else {
      verdict += "a run would fail " + first_failure_->step + ": " +
                 NumberedText(first_failure_->number);
    }
    const std::string count =
        warnings_ == 0 ? "no warnings"
                       : std::to_string(warnings_) +
                             (warnings_ == 1 ? " warning" : " warnings");
    return text_ + verdict + "; " + count + "\n";
  }

  // The exit status a run would give.
  int Status() const {
    return first_failure_ ? static_cast<int>(first_failure_->number) : 0;
  }

 private:
  struct MetFailure {
    FailureNumber number;
    std::string step;
  };
  static std::string NumberedText(FailureNumber number) {
    return std::string(FailureText(number)) + " (" +
           std::to_string(static_cast<int>(number)) + ")";
  }

  static constexpr std::size_t kRowIndent = 8;
  std::string text_;
  std::string step_ = "loading QAV.CFG";
  std::optional<MetFailure> first_failure_;
  int headers_ = 0;
  int warnings_ = 0;
};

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
  const std::string text =
      present ? lines[static_cast<std::size_t>(line - 1)] : "";
  report.Add("Line " + Padded(std::to_string(line), 5) +
             Padded(role.name, kRoleWidth) +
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
  const std::string text = lines.empty() ? "" : lines[0];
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

// Warns of each trap of `traps`, the file `name` under path prefix
// `prefix`, and names its misaligned entry lines one by one.
void AddTraps(CheckReport& report, Host& host, const LineTraps& traps,
              std::string_view prefix, std::string_view name) {
  if (!HasTraps(traps)) return;
  const std::string path = HostPathIn(host, prefix, name);
  for (const TrapWarning& warning : LineTrapWarnings(traps, path)) {
    report.Warn(warning.text);
    if (warning.kind != TrapKind::kMisalignedSizeColumn) continue;
    for (const std::string& row : MisalignedLineRows(traps)) {
      report.Detail(row);
    }
  }
}

HeaderConfig AddConfiguration(CheckReport& report, Host& host,
                              const ConfigFileRead& read) {
  const ConfigLines& lines = read.lines;
  const std::size_t total = lines.size() + read.lines_past_room;
  report.Add("QAV.CFG: " + std::to_string(total) + " lines");
  AddTraps(report, host, ConfigurationTraps(read), "", kConfigFileName);
  const std::int16_t count = AddCountLine(report, lines);
  report.SetStep("loading QAV.CFG, whose count is " + std::to_string(count));
  HeaderConfig config = DeriveHeaderConfig(lines, count);
  const int last = std::max(static_cast<int>(lines.size()),
                            count + 1 + kLinesAfterDescriptions);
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

std::string PlaceText(const PrefixPlace& place) {
  if (place.folder.empty()) return "the current folder";
  return "the folder " + ShownQuoted(place.folder) +
         (place.folder_exists ? ", which exists" : ", which does not exist");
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
  const char end = prefix.empty() ? '\\' : prefix.back();
  if (end == '\\' || end == '/' || (prefix.size() == 2 && end == ':')) return;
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

// How a byte total was made to fit its field, when it was.
std::string FittingNote(const FittedByteTotal& fitted) {
  switch (fitted.form) {
    case ByteTotalForm::kAsWritten:
      return "";
    case ByteTotalForm::kFractionCut:
      return " (fraction digits dropped to fit)";
    case ByteTotalForm::kInUnit:
      return " (in " + std::string(1, fitted.unit->letter) + ", units of " +
             std::to_string(static_cast<std::uint64_t>(fitted.unit->bytes)) +
             " bytes)";
    case ByteTotalForm::kExponentForm:
      return " (in exponent form, rounded to fit)";
  }
  return "";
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
    case WritingOutlook::kForeignLink:
      return "a symbolic link of another user's to what is not theirs: a "
             "run would refuse it";
    case WritingOutlook::kFifo:
      return "a FIFO: a run would fail at once unless a process reads it";
    case WritingOutlook::kSocket:
      return "a socket, not a file, so it cannot be written";
    case WritingOutlook::kSharedNames:
      return "a file with a second name that another user may have made, "
             "which a run may neither write in place nor replace: a run "
             "would refuse it";
  }
  return "";
}

bool CanBeWritten(WritingOutlook outlook) {
  return outlook == WritingOutlook::kNewFile ||
         outlook == WritingOutlook::kExistingFile;
}

void CloseInput(LineFiles& files) {
  try {
    files.CloseFile(kInputFileNumber);
  } catch (const Failure&) {
  }
}

// Runs `step`, giving what it raises instead; the input file it leaves
// open is closed (a failure of that close is the same file's again).
template <typename Step>
std::optional<Failure> Attempt(LineFiles& files, const Step& step) {
  try {
    step();
    return std::nullopt;
  } catch (const Failure& failure) {
    CloseInput(files);
    return failure;
  } catch (const std::bad_alloc&) {
    CloseInput(files);
    return Failure(FailureNumber::kOutOfMemory, 0);
  }
}

// Raises what a run raises for a header it cannot write at `place`, with
// the words of the run's own diagnostic: the host's reason where it gives
// one, else the sentence of the refusal's kind.
[[noreturn]] void RaiseRefusal(const WritingPlace& place) {
  if (!place.reason.empty()) RaiseFailure(place.failure, place.reason);
  switch (place.outlook) {
    case WritingOutlook::kFifo:
      RaiseFailure(place.failure,
                   "a FIFO that no process has open for reading: not waited "
                   "for");
    case WritingOutlook::kForeignLink:
      RaiseFailure(place.failure,
                   "symbolic link not followed: it is owned by another user, "
                   "who is not the user the run runs as, and what it names "
                   "is not theirs");
    default:
      RaiseFailure(place.failure);
  }
}

void AddHeader(CheckReport& report, Host& host, LineFiles& files,
               const std::string& header, const std::string& number) {
  report.SetStep("at directory " + number + ", writing " + ShownQuoted(header));
  std::optional<WritingPlace> place;
  const std::optional<Failure> failure = Attempt(files, [&] {
    const FileInUse file("header", header);
    place = host.InspectWriting(header);
    report.Add("    header " + ShownQuoted(header) + ": " +
               OutlookText(place->outlook));
    if (!CanBeWritten(place->outlook)) RaiseRefusal(*place);
  });
  if (failure) {
    report.AddFailure(*failure);
    return;
  }
  report.CountHeader();
}

// Reports what a run meets at `directory`: its listing read as a run reads
// it, the field texts, the traps of the listing and whether its header can
// be written. A failure is reported in its place, and the next directory is
// checked all the same.
void AddDirectory(CheckReport& report, Host& host, LineFiles& files,
                  const HeaderConfig& config, int directory) {
  const std::string number = std::to_string(directory);
  const std::string listing = ListingFileName(config, directory);
  report.SetStep("at directory " + number + ", reading " +
                 ShownQuoted(listing));
  std::optional<LineTraps> traps;
  std::optional<DirectoryPlan> plan;
  const std::optional<Failure> read_failure = Attempt(files, [&] {
    traps.emplace();
    ReadListingTraps(files, listing, *traps);
    plan = PlanDirectory(files, config, directory);
  });
  std::string heading =
      "Directory " + number + ": listing " + ShownQuoted(listing);
  if (plan) {
    const ListingTotals& totals = plan->totals;
    report.Add(heading + " exists: entries " +
               std::to_string(totals.file_count) + ", bytes " +
               Unsigned(DoubleText(totals.byte_total)));
    report.Add("    Files " + ShownQuoted(plan->file_count_field) + ", Bytes " +
               ShownQuoted(plan->byte_total_field.text) +
               FittingNote(plan->byte_total_field));
  } else {
    report.Add(heading);
  }
  if (traps) {
    AddTraps(report, host, *traps, config.listing_path, listing);
  }
  if (read_failure) {
    report.AddFailure(*read_failure);
    return;
  }
  AddHeader(report, host, files, HeaderFileName(config, directory), number);
}

// When `failure` is that of a missing QAV.CFG, says where it was looked for.
void AddMissingConfiguration(CheckReport& report, const Failure& failure) {
  const FailureContext& context = failure.context();
  if (failure.number() != FailureNumber::kFileNotFound ||
      !context.role.empty() ||
      !context.file_name.starts_with(kConfigFileName)) {
    return;
  }
  report.Add("QAV.CFG: missing from " + ShownQuoted(CurrentFolder()) +
             ", the folder the program runs from");
  report.Warn(
      "a run reads QAV.CFG from the folder it runs from: run it from the "
      "folder that holds QAV.CFG, or write QAV.CFG in this one");
}

void CheckSequence(CheckReport& report, Host& host, LineFiles& files) {
  const HeaderConfig config =
      AddConfiguration(report, host, ReadConfigLines(files));
  AddPathPrefix(report, host, config.listing_path);
  for (int directory = 1; directory <= config.directory_count; ++directory) {
    const bool failed_before = report.Failed();
    AddDirectory(report, host, files, config, directory);
    if (!failed_before && report.Failed() &&
        directory < config.directory_count) {
      report.Note(
          "a run stops here and writes no header after it; the directories "
          "that follow are checked all the same");
    }
  }
}

}  // namespace

int RunCheck(Host& host) {
  CheckReport report;
  {
    LineFiles files(host);
    try {
      CheckSequence(report, host, files);
    } catch (const Failure& raised) {
      AddMissingConfiguration(report, raised);
      report.AddFailure(raised);
    } catch (const std::bad_alloc&) {
      report.AddFailure(Failure(FailureNumber::kOutOfMemory, 0));
    }
  }
  return DeliverAnswer(host, report.Closed(), report.Status());
}

}  // namespace qav
