#include "header/listing_scan.h"

#include <array>
#include <cmath>
#include <limits>

#include "failure/failure.h"
#include "numtext/numeric_value.h"

namespace qav {
namespace {

// An entry line is one that is not empty and begins with neither of these.
constexpr PassedOverLines kNonEntryLines = {' ', '%'};

// The size column: the bytes from column 15 to 21 of an entry line.
constexpr std::size_t kSizeColumnStart = 15;
constexpr std::size_t kSizeColumnWidth = 7;
constexpr std::size_t kLineHeadBytes = kSizeColumnStart - 1 + kSizeColumnWidth;

// The size column text of a line, shorter or empty for a short line.
std::string_view SizeColumn(std::string_view line) {
  if (line.size() < kSizeColumnStart) return {};
  return line.substr(kSizeColumnStart - 1, kSizeColumnWidth);
}

void CountEntry(std::string_view line, ListingTotals& totals) {
  if (totals.file_count == std::numeric_limits<std::int16_t>::max()) {
    RaiseFailure(FailureNumber::kOverflow);
  }
  ++totals.file_count;
  totals.byte_total += NumericValue(SizeColumn(line));
  if (!std::isfinite(totals.byte_total)) {
    RaiseFailure(FailureNumber::kOverflow);
  }
}

}  // namespace

ListingTotals ScanListing(LineFiles& files, const HeaderConfig& config,
                          int directory) {
  files.OpenInput(kInputFileNumber, ListingFileName(config, directory));
  ListingTotals totals;
  std::array<char, kLineHeadBytes> head;
  // Only entry lines reach the visitor; the others are stepped over.
  files.ScanLines(
      kInputFileNumber, head, kNonEntryLines,
      [&totals](std::string_view line) { CountEntry(line, totals); });
  files.CloseFile(kInputFileNumber);
  return totals;
}

}  // namespace qav
