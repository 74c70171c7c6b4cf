// Scanning a directory's listing file: one pass to its end, counting the
// entry lines and adding up their size columns. Only a line's first bytes
// and its length are looked at, so a listing of any size streams through.
#ifndef QAV_HEADER_LISTING_SCAN_H_
#define QAV_HEADER_LISTING_SCAN_H_

#include <string_view>

#include "header/header_config.h"
#include "header/listing_totals.h"
#include "textio/line_files.h"

namespace qav {

// The size column: the bytes from column 15 to 21 of an entry line.
inline constexpr std::size_t kSizeColumnStart = 15;
inline constexpr std::size_t kSizeColumnWidth = 7;

// The size column text of a line, shorter or empty for a short line.
std::string_view SizeColumn(std::string_view line);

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
