// SPDX-License-Identifier: MIT
// The program: the run sequence, the end of the run, and the entry that
// joins them, apart from main() itself, so that tests can run the whole
// program against a host of their own.
#ifndef QAV_APP_PROGRAM_H_
#define QAV_APP_PROGRAM_H_

#include <optional>
#include <string>
#include <string_view>

#include "failure/failure.h"
#include "platform/host.h"
#include "textio/console.h"
#include "textio/line_files.h"

namespace qav {

inline constexpr std::string_view kClosingPrompt =
    "Hit any key to return to system";

// Runs the program to its end and gives the exit status: 0 after a normal
// end, else the number of the last failure reported. The one place where a
// failure is turned into the report and the end of the run.
int RunProgram(Host& host);

// The run: clears the screen, loads the configuration, then for each
// directory in number order scans its listing, composes its header with
// today's date read from the host, and writes it. Each trap of a file it
// read whole (`LineTrapWarnings`: line ends, a byte order mark, a 1Ah, size
// columns, UTF-8) gets a warning line on standard error, in the dry run's
// words; nothing else changes. Raises the first failure met; headers
// already written stay complete.
void RunSequence(Host& host, LineFiles& files, Console& console);

// The end of the run, normally or after `failure`: writes the failure's
// report, closes every file (a file whose closing fails is dropped, its
// failure reported, and closing goes on with the others), shows the closing
// prompt after a failure when neither standard handle is redirected, and
// gives the exit status: 0 after a normal end, else the number of the last
// failure reported.
int EndRun(Host& host, LineFiles& files, std::optional<Failure> failure);

// A line on standard error, begun and ended as the host begins and ends
// a line of `kind` there.
std::string ErrorLineText(const Host& host, ErrorLine kind,
                          std::string_view text);

// The failure's diagnostic line (`FailureDiagnostic`), begun and ended as
// the host begins and ends one, with the host's note on a header it was
// refused to write where the host knows of a cause outside the file.
std::string DiagnosticLine(const Host& host, const Failure& failure);

// Writes `answer` (a usage text, the dry run's report) to standard output
// and gives `status`; when standard output refuses it, gives the refusal's
// failure number after its diagnostic line on standard error, so that an
// answer that was not delivered never reads as success.
int DeliverAnswer(Host& host, std::string_view answer, int status);

}  // namespace qav

#endif  // QAV_APP_PROGRAM_H_
