// SPDX-License-Identifier: MIT
#include "app/check_run.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "app/check_config.h"
#include "app/check_plan.h"
#include "app/check_report.h"
#include "app/check_traps.h"
#include "app/program.h"
#include "app/quoted_text.h"
#include "failure/failure.h"
#include "failure/failure_scope.h"
#include "header/config_file.h"
#include "header/directory_plan.h"
#include "header/header_compose.h"
#include "header/number_fields.h"
#include "numtext/date_text.h"
#include "numtext/double_text.h"
#include "numtext/int16.h"
#include "platform/host_errors.h"
#include "platform/host_names.h"
#include "textio/line_files.h"

namespace qav {
namespace {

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
    case WritingOutlook::kExistingFile:  // said by its plan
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

// Runs `step`, giving what it raises instead; the input file it leaves
// open is closed (a failure of that close is the same file's again).
template <typename Step>
std::optional<Failure> Attempt(LineFiles& files, const Step& step) {
  std::optional<Failure> failure = FailureRaisedBy(step);
  if (failure) CloseIgnoringFailure(files, kInputFileNumber);
  return failure;
}

// Adds what a run would do to the header at `place`: what it is, and for a
// header that exists, what rewriting it changes. Gives the plan, or nothing
// for a header a run cannot write, which it raises.
HeaderPlan AddHeaderPlace(CheckReport& report, Host& host,
                          const std::string& header, const WritingPlace& place,
                          const HeaderLines& lines) {
  const std::string heading = "    header " + ShownQuoted(header) + ": ";
  if (place.outlook == WritingOutlook::kExistingFile) {
    return AddHeaderPlan(report, host, heading, header, lines);
  }
  report.Add(heading + OutlookText(place.outlook));
  // What a run raises there, in the host's words for the run's diagnostic.
  if (!CanBeWritten(place.outlook)) RaiseRefusal(place);
  return HeaderPlan::kNew;
}

void AddHeader(CheckReport& report, Host& host, LineFiles& files,
               const std::string& header, const std::string& number,
               const HeaderLines& lines) {
  report.SetStep("at directory " + number + ", writing " + ShownQuoted(header));
  HeaderPlan plan = HeaderPlan::kNew;
  const std::optional<Failure> failure = Attempt(files, [&] {
    const FileInUse file(kHeaderRole, header);
    plan = AddHeaderPlace(report, host, header, host.InspectWriting(header),
                          lines);
  });
  if (failure) {
    report.AddFailure(*failure);
    return;
  }
  report.CountHeader(plan);
}

// Reports what a run meets at `directory`: its listing read as a run reads
// it, the field texts, the traps of the listing and whether its header can
// be written. A failure is reported in its place, and the next directory is
// checked all the same.
void AddDirectory(CheckReport& report, Host& host, LineFiles& files,
                  const HeaderConfig& config, int directory) {
  const std::string& number =
      config.directories[static_cast<std::size_t>(directory - 1)].number_text;
  const std::string listing = ListingFileName(config, directory);
  report.SetStep("at directory " + number + ", reading " +
                 ShownQuoted(listing));
  std::optional<LineTraps> traps;
  std::optional<DirectoryPlan> plan;
  const std::optional<Failure> read_failure = Attempt(files, [&] {
    // The listing is read twice, as a run reads it when its scan shows a
    // trap. The run's own scan (`PlanDirectory`) hands on only the heads of
    // the entry lines and keeps no more than signs that a trap is there;
    // the first read takes every line whole, to count the traps and say
    // where they lie. The scan is then called as a run calls it, so that
    // the totals, the field texts and a failure are the run's own, not a
    // copy of its rules. The traps come first, so that a listing that fails
    // to read still shows those of the lines before the failure.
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
               std::string(WithoutSignBlank(DoubleText(totals.byte_total))));
    report.Add("    Files " + ShownQuoted(plan->file_count_field) + ", Bytes " +
               ShownQuoted(plan->byte_total_field.text) +
               FittingNote(plan->byte_total_field));
  } else {
    report.Add(heading);
  }
  if (traps) {
    AddTraps(report, host, *traps, listing);
  }
  if (read_failure) {
    report.AddFailure(*read_failure);
    return;
  }
  AddHeader(report, host, files, HeaderFileName(config, directory), number,
            ComposeHeader(config, directory, *plan, DateText(host.Today())));
}

// Says where a missing QAV.CFG was looked for.
void AddMissingConfiguration(CheckReport& report) {
  report.Add("QAV.CFG: missing from " + ShownQuoted(CurrentFolder()) +
             ", the folder the program runs from");
  report.Warn(
      "a run reads QAV.CFG from the folder it runs from: run it from the "
      "folder that holds QAV.CFG, or write QAV.CFG in this one");
}

// QAV.CFG read as a run reads it. Raises what reading it raises; when the
// file is missing (53, which only its opening raises), the report first
// says where it was looked for.
ConfigFileRead ReadConfiguration(CheckReport& report, LineFiles& files) {
  try {
    return ReadConfigLines(files);
  } catch (const Failure& failure) {
    const bool missing = failure.number() == FailureNumber::kFileNotFound;
    if (missing) AddMissingConfiguration(report);
    throw;
  }
}

void CheckSequence(CheckReport& report, Host& host, LineFiles& files) {
  const HeaderConfig config =
      AddConfiguration(report, host, ReadConfiguration(report, files));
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
    if (const std::optional<Failure> failure =
            FailureRaisedBy([&] { CheckSequence(report, host, files); })) {
      report.AddFailure(*failure);
    }
  }
  return DeliverAnswer(host, report.Closed(), report.Status());
}

}  // namespace qav
