// The traps the dry run names in the files a run reads, each with what to
// write instead: line ends of LF alone (a run reads such a file as one
// line), a UTF-8 byte order mark or UTF-8 text where code page 437 is read,
// and size columns out of their fixed columns (silently wrong totals).
#ifndef QAV_APP_CHECK_TRAPS_H_
#define QAV_APP_CHECK_TRAPS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "textio/line_files.h"

namespace qav {

// The three bytes of a UTF-8 byte order mark.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What the lines of one file show of the traps, line by line as a run reads
// them.
struct LineTraps {
  std::size_t lines = 0;          // lines read
  std::size_t lone_lf_bytes = 0;  // LF bytes inside lines: ends without CR
  bool byte_order_mark = false;   // line 1 begins with one
  std::size_t misaligned = 0;     // entry lines with a misaligned size column
  std::size_t first_misaligned = 0;  // its line number, from 1
  std::string first_misaligned_text;
};

// Counts the line-end and encoding traps of `line`, the next line read.
void CountLineTraps(std::string_view line, LineTraps& traps);

// `CountLineTraps`, and for an entry line of a listing whether its size
// column is misaligned.
void CountListingLineTraps(std::string_view line, LineTraps& traps);

// Whether the size column of entry line `line` is out of its columns: a
// digit just before or just after it (the number is cut), a blank between
// digits inside it (two numbers read as one), or a comma or TAB in the
// columns up to its end (the columns moved).
bool HasMisalignedSizeColumn(std::string_view line);

// Whether `text` is valid UTF-8 holding at least one multi-byte sequence.
bool IsMultiByteUtf8(std::string_view text);

// Reads listing `name` through `files` as a run reads it and counts its
// traps. Raises what opening or reading it raises.
LineTraps ReadListingTraps(LineFiles& files, std::string_view name);

// The warnings of `traps` for the file `name`, each with its fix.
std::vector<std::string> LineTrapWarnings(std::string_view name,
                                          const LineTraps& traps);

// `text` in double quotes, each byte as the code page 437 character it
// shows, control bytes too: a text of a file as the dry run names it.
std::string ShownQuoted(std::string_view text);

// `text` as one word of a POSIX shell: in single quotes, each quote in it
// written as '\''.
std::string ShellQuoted(std::string_view text);

}  // namespace qav

#endif  // QAV_APP_CHECK_TRAPS_H_
