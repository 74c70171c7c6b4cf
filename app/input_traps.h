// SPDX-License-Identifier: MIT
// The traps in the files a run reads, counted line by line as a run reads
// them: line ends of LF alone (a run joins such lines), a UTF-8 byte order
// mark, UTF-8, UTF-16 or Windows-1252 text where code page 437 is read, a
// 1Ah byte before the last line (the rest is not read) and size columns
// out of their fixed columns (silently wrong totals). A run warns of them
// on standard error, so that the job's log names what it misread, and the
// dry run reports them under each file (check_traps.h), in the same words
// (trap_warnings.h).
#ifndef QAV_APP_INPUT_TRAPS_H_
#define QAV_APP_INPUT_TRAPS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "header/config_file.h"
#include "header/listing_scan.h"
#include "platform/host.h"
#include "textio/cp437.h"
#include "textio/input_file.h"
#include "textio/line_files.h"
#include "textio/text_repair.h"

namespace qav {

// At most this many lines, or characters, are named one by one.
inline constexpr std::size_t kListedTraps = kNamedCharacters;

// What moved an entry line's size column out of place, where the line
// shows it: UTF-8 text before it, or the byte order mark of line 1.
enum class ColumnMover { kNone, kUtf8, kLineOneMark };

// An entry line whose size column is out of place: its number as an
// editor counts lines, its text, and what moved its size column.
struct MisalignedLine {
  std::int64_t line = 0;
  std::string text;
  ColumnMover moved_by = ColumnMover::kNone;
};

// Lines that show a trap: how many, the numbers of the first
// `kListedTraps`.
struct TrapLines {
  std::uint64_t count = 0;
  std::vector<std::int64_t> numbers;
  void Add(std::int64_t line) {
    if (count++ < kListedTraps) numbers.push_back(line);
  }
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
  // Line 1 of a listing, a comment or empty line but for the byte order
  // mark before it, which makes it an entry line.
  bool byte_order_mark_made_entry = false;
  // The file's first bytes show it written in UTF-16; every other trap is
  // then one of reading it byte by byte.
  Utf16Form utf16 = Utf16Form::kNone;
  bool utf16_byte_order_mark = false;
  // Entry lines with a misaligned size column; the first `kListedTraps`.
  std::uint64_t misaligned = 0;
  std::vector<MisalignedLine> misaligned_lines;
  // Lines with UTF-8 text (in a listing: before the size column of an entry
  // line).
  TrapLines utf8;
  // Its UTF-8 characters that code page 437 lacks: those with a plain
  // likeness (`PlainLikenessOf`), and the others.
  NamedCharacters likened;
  NamedCharacters uncoded;
  // The first line with a byte that is no UTF-8 (code page 437 text): the
  // file cannot then be converted whole. 0 for none.
  std::int64_t first_not_utf8_line = 0;
  // Lines of QAV.CFG with Windows-1252 letters (`Windows1252LetterAt`),
  // and the first word that holds one.
  TrapLines windows1252;
  std::string windows1252_word;
  // Lines after a 1Ah that ended the file, which a run does not read.
  std::int64_t lines_after_end_mark = 0;

  // The lines an editor shows, as `wc -l` counts them.
  std::int64_t EditorLines() const {
    return next_editor_line - 1 - (last_ends_in_lf ? 1 : 0);
  }
};

// How a line of a file is read: as text, or as a host path's bytes (the
// path prefix of QAV.CFG where names reach the host as bytes), which no
// trap of its characters concerns.
enum class LineUse { kText, kHostPath };

// Counts the traps of `line`, the next line read of the file.
void CountLineTraps(std::string_view line, LineTraps& traps,
                    LineUse use = LineUse::kText);

// The line of `lines` that holds the path prefix, when `host` hands names
// to the file system as bytes: line N+2 of a count N that can be read;
// else 0.
int HostPathLineOf(const Host& host, const ConfigLines& lines);

// The traps of the lines of QAV.CFG as read; line `host_path_line` (from
// 1, 0 for none) is a host path's bytes.
LineTraps ConfigurationTraps(const ConfigFileRead& read, int host_path_line);

// Closes file `number` of `files`, if open, and ignores a failure of the
// close: the file is dropped all the same, and what the caller was doing
// stands.
void CloseIgnoringFailure(LineFiles& files, int number);

// Where a file is read again to name its traps.
struct TrapsRead {
  std::string_view role;       // "listing"; none for QAV.CFG
  std::int64_t last_line = 0;  // the editor line read up to; 0: the end
  int file_number = kInputFileNumber;
};

// Reads the file `name` through `files` under `how.file_number` as a run
// reads it and counts its traps into `traps`, up to the line that begins
// on editor line `how.last_line`. Raises what opening or reading it
// raises; `traps` then holds what was read before, and the LF bytes of the
// line that failed (a file of LF line ends too long to read as one line).
void ReadFileTraps(LineFiles& files, std::string_view name,
                   const TrapsRead& how, LineTraps& traps);

// `ReadFileTraps` of listing `name`, to its end.
void ReadListingTraps(LineFiles& files, std::string_view name,
                      LineTraps& traps);

// Whether `traps` holds a trap to warn of.
bool HasTraps(const LineTraps& traps);

// The host path of the file that configured name `name` opens, as the
// host holds it (`Host::DiskPathOf`): the fixes' word for it. `name` itself
// when the host cannot say.
std::string DiskPathFor(Host& host, std::string_view name);

}  // namespace qav

#endif  // QAV_APP_INPUT_TRAPS_H_
