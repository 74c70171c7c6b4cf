#include "header/listing_scan.h"

#include <array>
#include <cmath>
#include <limits>

#include "failure/failure.h"
#include "header/file_names.h"
#include "numtext/numeric_value.h"

namespace qav {
namespace {

// An entry line is one that is not empty and begins with neither of these.
constexpr char kNonEntryBlank = ' ';
constexpr char kNonEntryMark = '%';
constexpr std::size_t kLineHeadBytes = kSizeColumnStart - 1 + kSizeColumnWidth;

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

std::string_view SizeColumn(std::string_view line) {
  if (line.size() < kSizeColumnStart) return {};
  return line.substr(kSizeColumnStart - 1, kSizeColumnWidth);
}

ListingTotals ScanListing(LineFiles& files, const HeaderConfig& config,
                          int directory) {
  files.OpenInput(kInputFileNumber, ListingFileName(config, directory));
  ListingTotals totals;
  std::array<char, kLineHeadBytes> head;
  // Only entry lines reach the visitor; the others are stepped over.
  files.ScanLines(
      kInputFileNumber, head, {kNonEntryBlank, kNonEntryMark},
      [&totals](std::string_view line) { CountEntry(line, totals); });
  files.CloseFile(kInputFileNumber);
  return totals;
}

}  // namespace qav
