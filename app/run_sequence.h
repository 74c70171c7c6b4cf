// The run: one pass over the configured directories, in number order.
#ifndef QAV_APP_RUN_SEQUENCE_H_
#define QAV_APP_RUN_SEQUENCE_H_

#include "platform/host.h"
#include "textio/console.h"
#include "textio/line_files.h"

namespace qav {

// Clears the screen, loads the configuration, then for each directory
// scans its listing, composes its header and writes it. Raises the first
// failure met; headers already written stay complete.
void RunSequence(Host& host, LineFiles& files, Console& console);

}  // namespace qav

#endif  // QAV_APP_RUN_SEQUENCE_H_
