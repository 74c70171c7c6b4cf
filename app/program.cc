// SPDX-License-Identifier: MIT
#include "app/program.h"

#include <new>
#include <string>

#include "app/check_traps.h"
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
// file `what` ("QAV.CFG", "listing lists/DIR2"): `name` under path prefix
// `prefix`, looked up on the host only when there is a trap to name.
void WarnOfTraps(Host& host, std::string_view what, const LineTraps& traps,
                 std::string_view prefix, std::string_view name) {
  if (!HasTraps(traps)) return;
  const std::string path = HostPathIn(host, prefix, name);
  for (const TrapWarning& warning : LineTrapWarnings(traps, path)) {
    host.WriteStandardError(ErrorLineText(
        host, ErrorLine::kWarning,
        "qav40: warning: " + std::string(what) + ": " + warning.text));
  }
}

// The listing `name`, whose scan met a sign of a trap, read again line by
// line to name its traps. A listing that cannot be read again gives no
// warning: the run's result stands as it was read.
void WarnOfListingTraps(Host& host, LineFiles& files,
                        const HeaderConfig& config, const std::string& name) {
  LineTraps traps;
  try {
    ReadListingTraps(files, name, traps);
  } catch (const Failure&) {
    try {
      files.CloseFile(kInputFileNumber);
    } catch (const Failure&) {
    }
    return;
  }
  WarnOfTraps(host, "listing " + ShownSafely(name), traps, config.listing_path,
              name);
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
  std::string line = FailureDiagnostic(failure);
  line.pop_back();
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
  const ConfigFileRead read = ReadConfigLines(files);
  WarnOfTraps(host, kConfigFileName, ConfigurationTraps(read), "",
              kConfigFileName);
  const HeaderConfig config = DeriveHeaderConfig(read.lines);
  for (int directory = 1; directory <= config.directory_count; ++directory) {
    const DirectoryPlan plan = PlanDirectory(files, config, directory);
    if (plan.signs.Any()) {
      WarnOfListingTraps(host, files, config, plan.listing_name);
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
