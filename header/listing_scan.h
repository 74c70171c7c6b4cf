// SPDX-License-Identifier: MIT
// Scanning a directory's listing file: one pass to its end, counting the
// entry lines and adding up their size columns. The rules of listings live
// here: an entry line is one that is not empty and begins with neither a
// blank nor "%", and its size column is its bytes from column 15 to 21.
// Only a line's first bytes are looked at, so a listing of any size streams
// through.
#ifndef QAV_HEADER_LISTING_SCAN_H_
#define QAV_HEADER_LISTING_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "header/config_file.h"
#include "textio/line_files.h"

namespace qav {

// An entry line is one that is not empty and begins with neither of these.
inline constexpr PassedOverLines kNonEntryLines = {' ', '%'};

// The size column: the bytes from column 15 to 21 of an entry line.
inline constexpr std::size_t kSizeColumnStart = 15;
inline constexpr std::size_t kSizeColumnWidth = 7;

// Whether `line` (as read, without its line end) describes a file.
bool IsEntryLine(std::string_view line);

// The result of scanning one listing file.
struct ListingTotals {
  std::int16_t file_count = 0;  // entry lines
  double byte_total = 0.0;      // sum of their size columns, in file order
};

// Whether the size column of entry line `line` is out of its columns: a
// digit just before or just after it, which cuts a number in it or, where
// it is blank, is a number wholly outside it; a blank between digits
// inside it (two numbers read as one), or a comma or TAB in the columns up
// to its end (the columns moved). Looks at columns 1 to 22.
bool HasMisalignedSizeColumn(std::string_view line);

// Whether valid UTF-8 multi-byte text begins before the size column of
// `line`: each such character takes more bytes than the columns an editor
// shows it in, so the size column's text moves right. A byte there that
// begins no valid sequence (code page 437 text) makes it false.
bool HasUtf8BeforeSizeColumn(std::string_view line);

// The signs a scan met that a listing was written otherwise than a run
// reads it: a file worth reading again to name them.
struct ListingSigns {
  InputSigns input;  // LF line ends, a byte order mark, UTF-16, a 1Ah
  // The lines after a 1Ah that ends the file, which are not read.
  std::int64_t lines_after_end_mark = 0;
  // An entry line with its size column misaligned or UTF-8 text before it.
  bool size_column = false;

  bool Any() const {
    return size_column || input.lone_lf_bytes != 0 || input.byte_order_mark ||
           input.utf16 != Utf16Form::kNone || lines_after_end_mark != 0;
  }
};

struct ListingScan {
  ListingTotals totals;
  ListingSigns signs;
};

// Reads the listing file of `directory` to its end and gives its totals:
// the lines that describe a file (not empty, and beginning with neither a
// blank nor "%") and the sum of their size columns.
// Raises what opening or reading it reports (53 when it is missing), 6
// "Overflow" past 32767 entry lines or when the sum leaves the double range,
// and what `NumericValue` raises for a size column (6, 13).
// REQUIRES: 1 <= directory <= config.directories.size().
ListingTotals ScanListing(LineFiles& files, const HeaderConfig& config,
                          int directory);

// `ScanListing`, with the signs the scan met.
ListingScan ScanListingWithSigns(LineFiles& files, const HeaderConfig& config,
                                 int directory);

}  // namespace qav

#endif  // QAV_HEADER_LISTING_SCAN_H_
