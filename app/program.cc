// SPDX-License-Identifier: MIT
#include "app/program.h"

#include <new>
#include <string>

#include "app/input_traps.h"
#include "app/trap_warnings.h"
#include "failure/failure_report.h"
#include "failure/failure_scope.h"
#include "header/config_file.h"
#include "header/directory_plan.h"
#include "header/header_compose.h"
#include "numtext/date_text.h"

namespace qav {
namespace {

// Writes the failure's diagnostic line to standard error and its report to
// standard output; gives the failure's number.
int Report(Host& host, const Failure& failure) {
  host.WriteStandardError(DiagnosticLine(host, failure));
  host.WriteStandardOutput(
      FailureReport(failure.number(), host.CodeOffset(failure.call_address())));
  return static_cast<int>(failure.number());
}

// Each failed close has dropped its file, so this loop always ends.
int CloseEveryFile(Host& host, LineFiles& files, int status) {
  for (;;) {
    const std::optional<Failure> failure =
        FailureRaisedBy([&] { files.CloseAll(); });
    if (!failure) return status;
    status = Report(host, *failure);
  }
}

// Writes a warning line on standard error for each trap of `traps`, the
// file `what` ("QAV.CFG", "listing lists/DIR2") that configured name
// `name` opens, looked up on the host only when there is a trap to name.
// The misaligned entry lines follow their warning on its line.
void WarnOfTraps(Host& host, std::string_view what, const LineTraps& traps,
                 std::string_view name) {
  if (!HasTraps(traps)) return;
  const std::string path = DiskPathFor(host, name);
  for (const TrapWarning& warning :
       LineTrapWarnings(traps, path, host.UsersShell())) {
    std::string line =
        "qav40: warning: " + std::string(what) + ": " + warning.text;
    if (warning.kind == TrapKind::kMisalignedSizeColumn) {
      for (const std::string& row : MisalignedLineRows(traps)) {
        line += "; " + row;
      }
    }
    host.WriteStandardError(ErrorLineText(host, ErrorLine::kWarning, line));
  }
}

// The file that a run failed in is read again under this number, so that
// the failed file stays open as the failure left it, to be closed by the
// end of the run.
constexpr int kRereadFileNumber = 3;

// The file `name`, read again line by line as `how` says to name its
// traps. After a run that read it whole, a file that cannot be read again
// gives no warning: the run's result stands as it was read. After a
// failure (`failed`), what was read warns. Memory running out gives no
// warning either, and leaves the failure, if any, to end the run.
void WarnOfFileTraps(Host& host, LineFiles& files, std::string_view what,
                     std::string_view name, const TrapsRead& how,
                     bool failed = false) {
  LineTraps traps;
  traps.listing = !how.role.empty();
  try {
    try {
      ReadFileTraps(files, name, how, traps);
    } catch (const Failure&) {
      CloseIgnoringFailure(files, how.file_number);
      if (!failed) return;
    }
    WarnOfTraps(host, what, traps, name);
  } catch (const std::bad_alloc&) {
  }
}

// Runs `read`, which reads the file `name` of `role`. When it fails while
// the file is open, the traps of what a run read of it, up to the line
// that failed, are warned of before the failure goes on to end the run; a
// file that could not be opened has none.
template <typename Read>
auto WarningOfFailure(Host& host, LineFiles& files, std::string_view what,
                      std::string_view name, std::string_view role,
                      const Read& read) {
  try {
    return read();
  } catch (const Failure& failure) {
    if (files.IsOpen(kInputFileNumber)) {
      WarnOfFileTraps(host, files, what, name,
                      {.role = role,
                       .last_line = failure.context().line,
                       .file_number = kRereadFileNumber},
                      true);
    }
    throw;
  }
}

void ShowClosingPrompt(Host& host) {
  host.WriteStandardOutput(kLineEnd);
  host.WriteStandardOutput(kClosingPrompt);
  // The line end goes out before the terminal is put back: a program
  // that leads its terminal's session hangs the terminal up as it exits,
  // and output the terminal has not yet sent on is lost.
  host.WaitForKey(kLineEnd);
}

}  // namespace

std::string ErrorLineText(const Host& host, ErrorLine kind,
                          std::string_view text) {
  std::string line(host.ErrorLinePrefix(kind));
  line += text;
  return line.append(host.DiagnosticLineEnd());
}

std::string DiagnosticLine(const Host& host, const Failure& failure) {
  std::string line = FailureDiagnosticText(failure);
  const FailureContext& context = failure.context();
  if (context.role == kHeaderRole && context.error_number != 0) {
    const std::string note =
        host.WritingRefusalNote(context.file_name, context.error_number);
    if (!note.empty()) line += "; " + ShownSafely(note);
  }
  return ErrorLineText(host, ErrorLine::kDiagnostic, line);
}

int DeliverAnswer(Host& host, std::string_view answer, int status) {
  try {
    const FileInUse output("", "standard output");
    host.StoreStandardOutput(answer);
    return status;
  } catch (const Failure& failure) {
    host.WriteStandardError(DiagnosticLine(host, failure));
    return static_cast<int>(failure.number());
  }
}

int RunProgram(Host& host) {
  LineFiles files(host);
  Console console(host);
  const std::optional<Failure> failure =
      FailureRaisedBy([&] { RunSequence(host, files, console); });
  return EndRun(host, files, failure);
}

void RunSequence(Host& host, LineFiles& files, Console& console) {
  console.ClearScreen();
  const ConfigFileRead read =
      WarningOfFailure(host, files, kConfigFileName, kConfigFileName, "",
                       [&] { return ReadConfigLines(files); });
  WarnOfTraps(host, kConfigFileName,
              ConfigurationTraps(read, HostPathLineOf(host, read.lines)),
              kConfigFileName);
  const HeaderConfig config = DeriveHeaderConfig(read.lines);
  for (int directory = 1; directory <= config.directory_count; ++directory) {
    const std::string listing = ListingFileName(config, directory);
    const std::string what = "listing " + ShownSafely(listing);
    const DirectoryPlan plan = WarningOfFailure(
        host, files, what, listing, "listing",
        [&] { return PlanDirectory(files, config, directory); });
    if (plan.signs.Any()) {
      WarnOfFileTraps(host, files, what, listing, {.role = "listing"});
    }
    const HeaderLines lines =
        ComposeHeader(config, directory, plan, DateText(host.Today()));
    WriteHeader(files, console, config, directory, lines);
  }
}

int EndRun(Host& host, LineFiles& files, std::optional<Failure> failure) {
  int status = failure ? Report(host, *failure) : 0;
  status = CloseEveryFile(host, files, status);
  if (status != 0 && !host.IsRedirected(StandardHandle::kInput) &&
      !host.IsRedirected(StandardHandle::kOutput)) {
    ShowClosingPrompt(host);
  }
  return status;
}

}  // namespace qav
