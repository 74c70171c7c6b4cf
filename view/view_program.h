// SPDX-License-Identifier: MIT
// The viewer from its command line to its exit status: reads each file
// named, shows it in the form asked for, and reports each file it cannot
// read on standard error.
#ifndef QAV_VIEW_VIEW_PROGRAM_H_
#define QAV_VIEW_VIEW_PROGRAM_H_

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/host.h"

namespace qav {

inline constexpr std::string_view kViewerName = "qav40-view";

// The largest file the viewer reads: no real art comes near it, and it
// bounds the memory a run takes.
inline constexpr std::size_t kLargestFile = std::size_t{16} * 1024 * 1024;

// Runs the viewer with `arguments` (those after the program name) and gives
// the exit status: 0 when every file was shown, 1 when some file could not
// be read or drawn (after the others are shown; a file larger than
// `kLargestFile` is not read, and memory running out is such a problem), 2
// for a bad command line.
int RunViewer(Host& host, std::span<const std::string_view> arguments);

}  // namespace qav

#endif  // QAV_VIEW_VIEW_PROGRAM_H_
