// The configuration file "QAV.CFG": read whole into a line store, then the
// `HeaderConfig` derived from it. Line 1 holds the number of directories N;
// the lines after it hold, by their place relative to N, the descriptions,
// the path prefix, the two titles and the five colour codes.
#ifndef QAV_HEADER_CONFIG_FILE_H_
#define QAV_HEADER_CONFIG_FILE_H_

#include <string>
#include <string_view>
#include <vector>

#include "header/header_config.h"
#include "textio/line_files.h"

namespace qav {

inline constexpr std::string_view kConfigFileName = "QAV.CFG";

// Lines kept of the configuration file; later lines are read and ignored.
inline constexpr std::size_t kConfigLineRoom = 110;

// The most directories a configuration can hold: line N+9 must fit the store.
inline constexpr int kMaxDirectoryCount = 101;

// A colour code is the first bytes of its line, at most this many.
inline constexpr std::size_t kColourCodeBytes = 4;

// The configuration file's lines, as read, the first in front.
using ConfigLines = std::vector<std::string>;

// Reads "QAV.CFG" from the current folder into the line store and closes
// it. Raises what opening or reading it reports (53 when it is missing).
ConfigLines ReadConfigLines(LineFiles& files);

// Derives the configuration from the line store; a missing line reads as an
// empty text. Raises 6 "Overflow" for a count that does not round into a
// 16-bit integer (or a failure of its number text), 9 "Subscript out of
// range" for a count below 0 or above `kMaxDirectoryCount`.
HeaderConfig DeriveHeaderConfig(const ConfigLines& lines);

// `DeriveHeaderConfig` of `ReadConfigLines`.
HeaderConfig LoadConfiguration(LineFiles& files);

}  // namespace qav

#endif  // QAV_HEADER_CONFIG_FILE_H_
