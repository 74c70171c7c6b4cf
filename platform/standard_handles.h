// SPDX-License-Identifier: MIT
// What main() asks of the host before anything is opened: a standard handle
// for each of the three, defined by the host the build is for
// (posix_host.cc, win32_host.cc).
#ifndef QAV_PLATFORM_STANDARD_HANDLES_H_
#define QAV_PLATFORM_STANDARD_HANDLES_H_

namespace qav {

// Puts the null device on each standard handle (input, output, error) that
// the process was started without, so that no file the program opens later
// takes its place and console lines and a key wait have somewhere to go.
// Called by main() before anything is opened. When even the null device
// cannot be opened the process ends at once with status 68 ("Device
// unavailable"), as no report can be written.
void OpenClosedStandardHandles();

}  // namespace qav

#endif  // QAV_PLATFORM_STANDARD_HANDLES_H_
