#include "app/program.h"

#include <new>

#include "failure/failure_report.h"
#include "failure/failure_scope.h"
#include "header/config_file.h"
#include "header/directory_plan.h"
#include "header/header_compose.h"
#include "numtext/date_text.h"

namespace qav {
namespace {

// The failure's diagnostic line, ended as the host ends one.
std::string DiagnosticLine(const Host& host, const Failure& failure) {
  std::string line = FailureDiagnostic(failure);
  line.pop_back();
  return line.append(host.DiagnosticLineEnd());
}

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
    try {
      files.CloseAll();
      return status;
    } catch (const Failure& failure) {
      status = Report(host, failure);
    } catch (const std::bad_alloc&) {
      status = Report(host, Failure(FailureNumber::kOutOfMemory, 0));
    }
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
  std::optional<Failure> failure;
  try {
    RunSequence(host, files, console);
  } catch (const Failure& raised) {
    failure = raised;
  } catch (const std::bad_alloc&) {
    failure = Failure(FailureNumber::kOutOfMemory, 0);
  }
  return EndRun(host, files, failure);
}

void RunSequence(Host& host, LineFiles& files, Console& console) {
  console.ClearScreen();
  const HeaderConfig config = LoadConfiguration(files);
  for (int directory = 1; directory <= config.directory_count; ++directory) {
    const DirectoryPlan plan = PlanDirectory(files, config, directory);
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
