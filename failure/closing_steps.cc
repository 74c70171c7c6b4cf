#include "failure/closing_steps.h"

#include "failure/failure_report.h"

namespace qav {

RunEnding::RunEnding(Host& host, LineFiles& files)
    : host_(host), files_(files) {}

void RunEnding::Report(const Failure& failure) {
  host_.WriteStandardOutput(FailureReport(
      failure.number(), host_.CodeOffset(failure.call_address())));
  current_failure_ = static_cast<int>(failure.number());
}

void RunEnding::CloseEveryFile() {
  // Each failed close has dropped its file, so this loop always ends.
  for (;;) {
    try {
      files_.CloseAll();
      return;
    } catch (const Failure& failure) {
      Report(failure);
    }
  }
}

void RunEnding::ShowClosingPrompt() {
  host_.WriteStandardOutput("\r\n");
  host_.WriteStandardOutput(kClosingPrompt);
  host_.WaitForKey();
  host_.WriteStandardOutput("\r\n");
}

int RunEnding::Finish() {
  CloseEveryFile();
  if (current_failure_ != 0 && !host_.IsRedirected(StandardHandle::kInput) &&
      !host_.IsRedirected(StandardHandle::kOutput)) {
    ShowClosingPrompt();
  }
  return current_failure_;
}

}  // namespace qav
