// SPDX-License-Identifier: MIT
// The dry run of `--check`: QAV.CFG and every listing read exactly as a run
// reads them, and a report of what the run would do, on standard output in
// UTF-8. It writes no file, clears no screen and waits for no key.
#ifndef QAV_APP_CHECK_RUN_H_
#define QAV_APP_CHECK_RUN_H_

#include "platform/host.h"

namespace qav {

// Reports, line by line: each configuration line with its number, its role
// and its text as the run uses it, with a warning where the header will
// not show it as written; where the path prefix lies on this host; for each
// directory its listing's totals, the Files and Bytes field texts and
// whether its header could be written; and last how many headers a run
// would write and whether it would end normally or with which failure, at
// which directory, and how many warnings the report gives. Every warning
// says what to write instead; the traps of line ends, encodings, a 1Ah and
// size columns are named per file, with a command that mends the file. A
// failure is reported where it is met, with the diagnostic line a run writes
// for it; the directories after a failing one are checked all the same, and the
// first failure, the one a run stops at, ends the report. Gives the exit
// status a run would give: 0, or the number of that first failure.
int RunCheck(Host& host);

}  // namespace qav

#endif  // QAV_APP_CHECK_RUN_H_
