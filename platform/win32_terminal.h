// SPDX-License-Identifier: MIT
// The Windows console as the host shows text on it (win32_terminal.cc).
#ifndef QAV_PLATFORM_WIN32_TERMINAL_H_
#define QAV_PLATFORM_WIN32_TERMINAL_H_

#include <string_view>

namespace qav {

// Whether `handle` (a HANDLE) is a console: one that has a console mode.
bool IsConsole(void* handle);

// Writes `bytes`, text with SGR sequences, to `console` in the character
// attributes that the 16 colours' sequences select (`ConsoleRunsOf`), and
// puts the console's own attribute back after it: how standard output is
// shown on a console that takes no control sequences. Gives the refusal's
// error code, or 0.
unsigned long WriteInConsoleAttributes(void* console, std::string_view bytes);

}  // namespace qav

#endif  // QAV_PLATFORM_WIN32_TERMINAL_H_
