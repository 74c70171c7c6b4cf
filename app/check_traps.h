// SPDX-License-Identifier: MIT
// The traps in the files a run reads, each named with what to write
// instead: line ends of LF alone (a run joins such lines), a UTF-8 byte
// order mark or UTF-8 text where code page 437 is read, a 1Ah byte before
// the last line (the rest is not read) and size columns out of their fixed
// columns (silently wrong totals). The dry run reports them under each
// file; a run writes the same words on standard error, one line a file and
// a kind, so that the job's log names what it misread.
#ifndef QAV_APP_CHECK_TRAPS_H_
#define QAV_APP_CHECK_TRAPS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/check_report.h"
#include "header/config_file.h"
#include "header/listing_scan.h"
#include "platform/host.h"
#include "textio/cp437.h"
#include "textio/line_files.h"

namespace qav {

// At most this many lines, or characters, are named one by one.
inline constexpr std::size_t kListedTraps = 10;

// An entry line whose size column is out of place: its number as an
// editor counts lines, its text, and whether UTF-8 text before its size
// column moved it.
struct MisalignedLine {
  std::int64_t line = 0;
  std::string text;
  bool utf8 = false;
};

// A character that code page 437 lacks, where an editor shows it.
struct UncodedCharacter {
  std::int64_t line = 0;
  std::int64_t column = 0;
  char32_t code_point = 0;
};

// What the lines of one file show of the traps, line by line as a run reads
// them. Line numbers are those an editor shows, which differ from the run's
// where lines end in LF alone.
struct LineTraps {
  bool listing = false;        // a listing, else QAV.CFG
  bool line_too_long = false;  // reading failed at a line past the room
  // Counted in 64 bits, as a listing may hold more than 4 Gi of them.
  std::uint64_t lines = 0;          // lines a run reads
  std::uint64_t lone_lf_bytes = 0;  // LF bytes inside lines: ends without CR
  bool last_ends_in_lf = false;     // the last line read ends with one
  std::int64_t next_editor_line = 1;
  bool byte_order_mark = false;  // line 1 begins with one
  // Entry lines with a misaligned size column; the first `kListedTraps`.
  std::uint64_t misaligned = 0;
  std::vector<MisalignedLine> misaligned_lines;
  // Lines with UTF-8 text (in a listing: before the size column of an entry
  // line); the numbers of the first `kListedTraps`.
  std::uint64_t utf8_lines = 0;
  std::vector<std::int64_t> utf8_line_numbers;
  // Its characters that code page 437 lacks; the first `kListedTraps`.
  std::uint64_t uncoded = 0;
  std::vector<UncodedCharacter> uncoded_characters;
  // The first line with a byte that is no UTF-8 (code page 437 text): the
  // file cannot then be converted whole. 0 for none.
  std::int64_t first_not_utf8_line = 0;
  // Lines after a 1Ah that ended the file, which a run does not read.
  std::int64_t lines_after_end_mark = 0;

  // The lines an editor shows, as `wc -l` counts them.
  std::int64_t EditorLines() const {
    return next_editor_line - 1 - (last_ends_in_lf ? 1 : 0);
  }
};

// Counts the traps of `line`, the next line read of the file.
void CountLineTraps(std::string_view line, LineTraps& traps);

// The traps of the lines of QAV.CFG as read.
LineTraps ConfigurationTraps(const ConfigFileRead& read);

// Reads listing `name` through `files` as a run reads it and counts its
// traps into `traps`. Raises what opening or reading it raises; `traps`
// then holds what was read before, and the LF bytes of the line that
// failed (a file of LF line ends too long to read as one line).
void ReadListingTraps(LineFiles& files, std::string_view name,
                      LineTraps& traps);

// Whether `traps` holds a trap to warn of.
bool HasTraps(const LineTraps& traps);

// The kinds of trap, each warned of once a file.
enum class TrapKind {
  kLineEnds,
  kByteOrderMarkAtStart,
  kEndMark,
  kMisalignedSizeColumn,
  kUtf8,
};

struct TrapWarning {
  TrapKind kind;
  std::string text;  // a sentence that ends with the fix
};

// The warnings of `traps`, in the order to apply their fixes; `path` is
// the file's host path, which the fixes name.
std::vector<TrapWarning> LineTrapWarnings(const LineTraps& traps,
                                          std::string_view path);

// The misaligned entry lines named one by one, each with its number and
// text, then how many more there are.
std::vector<std::string> MisalignedLineRows(const LineTraps& traps);

// The host path of `name`, a file in the folder of path prefix `prefix`
// (which begins `name`), as the host finds it: the fixes' word for it.
// `name` itself when the host cannot say.
std::string HostPathIn(Host& host, std::string_view prefix,
                       std::string_view name);

// Warns in `report` of each trap of `traps`, those of the file `name`
// under path prefix `prefix`, and names its misaligned entry lines one by
// one below their warning.
void AddTraps(CheckReport& report, Host& host, const LineTraps& traps,
              std::string_view prefix, std::string_view name);

}  // namespace qav

#endif  // QAV_APP_CHECK_TRAPS_H_
