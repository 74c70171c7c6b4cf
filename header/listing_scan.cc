#include "header/listing_scan.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "failure/failure.h"
#include "failure/failure_scope.h"
#include "numtext/numeric_value.h"

namespace qav {
namespace {

constexpr std::size_t kLineHeadBytes = kSizeColumnStart - 1 + kSizeColumnWidth;

// The size column text of a line, shorter or empty for a short line.
std::string_view SizeColumn(std::string_view line) {
  if (line.size() < kSizeColumnStart) return {};
  return line.substr(kSizeColumnStart - 1, kSizeColumnWidth);
}

// Why the size column `column` gave failure `number`, raised reading it.
std::string SizeColumnReason(FailureNumber number, std::string_view column) {
  const std::string quoted = '"' + std::string(column) + '"';
  if (number == FailureNumber::kTypeMismatch) {
    return "size column " + quoted + " is not a whole number that fits";
  }
  return "size column " + quoted + " is beyond the number range";
}

[[noreturn, gnu::cold]] void RaiseTooManyEntries() {
  RaiseFailure(FailureNumber::kOverflow,
               "more than " +
                   std::to_string(std::numeric_limits<std::int16_t>::max()) +
                   " entries");
}

void CountEntry(std::string_view line, ListingTotals& totals) {
  if (totals.file_count == std::numeric_limits<std::int16_t>::max()) {
    RaiseTooManyEntries();
  }
  ++totals.file_count;
  const std::string_view column = SizeColumn(line);
  // Nearly every size column is spaces and digits alone.
  const double value = SpacedDigitsValue(column);
  if (value != kNotSpacedDigits) {
    totals.byte_total += value;
  } else {
    const FailureScopeOf column_failure(
        [column](FailureNumber number, FailureContext& context) {
          if (context.reason.empty()) {
            context.reason = SizeColumnReason(number, column);
          }
        });
    totals.byte_total += NumericValue(column);
  }
  if (!std::isfinite(totals.byte_total)) {
    RaiseFailure(FailureNumber::kOverflow,
                 "byte total passes the number range");
  }
}

}  // namespace

bool IsEntryLine(std::string_view line) {
  return !line.empty() && line[0] != kNonEntryLines.first_byte &&
         line[0] != kNonEntryLines.other_first_byte;
}

ListingTotals ScanListing(LineFiles& files, const HeaderConfig& config,
                          int directory) {
  const std::string name = ListingFileName(config, directory);
  const FileInUse file("listing", name);
  files.OpenInput(kInputFileNumber, name);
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
