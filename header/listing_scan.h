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

// Reads the listing file of `directory` to its end and gives its totals:
// the lines that describe a file (not empty, and beginning with neither a
// blank nor "%") and the sum of their size columns.
// Raises what opening or reading it reports (53 when it is missing), 6
// "Overflow" past 32767 entry lines or when the sum leaves the double range,
// and what `NumericValue` raises for a size column (6, 13).
// REQUIRES: 1 <= directory <= config.directories.size().
ListingTotals ScanListing(LineFiles& files, const HeaderConfig& config,
                          int directory);

}  // namespace qav

#endif  // QAV_HEADER_LISTING_SCAN_H_
