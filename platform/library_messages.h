// SPDX-License-Identifier: MIT
// What a library linked into a program writes on its own to the process's
// standard error (a warning of the drawing library's, say) is no line of
// the program's: it is kept from the user, and the program says what came of
// the call in its own words.
#ifndef QAV_PLATFORM_LIBRARY_MESSAGES_H_
#define QAV_PLATFORM_LIBRARY_MESSAGES_H_

#include <functional>

namespace qav {

// Runs `work` with the process's standard error led to the null device, and
// puts it back after, also when `work` raises. Where standard error cannot
// be led away, `work` runs all the same.
void RunWithLibraryMessagesSilenced(const std::function<void()>& work);

}  // namespace qav

#endif  // QAV_PLATFORM_LIBRARY_MESSAGES_H_
