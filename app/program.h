// The program entry, apart from main() itself, so that tests can run the
// whole program against a host of their own.
#ifndef QAV_APP_PROGRAM_H_
#define QAV_APP_PROGRAM_H_

#include "platform/host.h"

namespace qav {

// Runs the program to its end and gives the exit status: 0 after a normal
// end, else the number of the last failure reported.
int RunProgram(Host& host);

}  // namespace qav

#endif  // QAV_APP_PROGRAM_H_
