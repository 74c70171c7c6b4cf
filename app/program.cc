#include "app/program.h"

#include <new>

#include "app/run_sequence.h"
#include "failure/closing_steps.h"

namespace qav {

// The one place where a failure is turned into the report and the end.
int RunProgram(Host& host) {
  LineFiles files(host);
  Console console(host);
  RunEnding ending(host, files);
  try {
    RunSequence(host, files, console);
  } catch (const Failure& failure) {
    ending.Report(failure);
  } catch (const std::bad_alloc&) {
    ending.Report(Failure(FailureNumber::kOutOfMemory, 0));
  }
  return ending.Finish();
}

}  // namespace qav
