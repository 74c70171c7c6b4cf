#include "header/listing_scan.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "failure/failure.h"
#include "failure/failure_scope.h"
#include "numtext/numeric_value.h"
#include "textio/cp437.h"

namespace qav {
namespace {

// The last column of the size column, and the head of a line a scan
// looks at: up to the column after it, where a digit tells a cut number.
constexpr std::size_t kSizeColumnEnd = kSizeColumnStart + kSizeColumnWidth - 1;
constexpr std::size_t kLineHeadBytes = kSizeColumnEnd + 1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Byte `column` (1-based) of `line`, or NUL past its end.
char ByteAt(std::string_view line, std::size_t column) {
  return column <= line.size() ? line[column - 1] : '\0';
}

// Whether the size column's text holds a blank with a digit on each side.
bool HasBlankBetweenDigits(std::string_view column) {
  const std::size_t first = column.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const std::size_t last = column.find_last_not_of(' ');
  const std::string_view inner = column.substr(first, last - first + 1);
  return IsDigit(inner.front()) && IsDigit(inner.back()) &&
         inner.find(' ') != std::string_view::npos;
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = kEveryByte * 0x80;

// Nonzero exactly when a byte of `word` equals `byte`.
std::uint64_t BytesEqual(std::uint64_t word, char byte) {
  const std::uint64_t x =
      word ^ (kEveryByte * static_cast<unsigned char>(byte));
  return (x - kEveryByte) & ~x & kHighBits;
}

// Whether the first 22 bytes at `p`, an entry line's head whose size column
// is spaces and digits alone, may hold a misaligned size column or UTF-8
// text before it: a byte of 80h or more, a comma or a TAB up to column 21;
// digits on both sides of the column's edges; a blank between its digits.
// Eight bytes at a time, on a little-endian machine.
bool MayHaveSizeColumnTrap(const char* p) {
  std::uint64_t words[3];
  std::memcpy(&words[0], p, 8);
  std::memcpy(&words[1], p + 8, 8);
  std::memcpy(&words[2], p + kSizeColumnEnd - 8, 8);
  std::uint64_t marks = 0;
  for (const std::uint64_t word : words) {
    marks |=
        (word & kHighBits) | BytesEqual(word, ',') | BytesEqual(word, '\t');
  }
  if (marks != 0) return true;
  if (IsDigit(p[kSizeColumnStart - 2]) && IsDigit(p[kSizeColumnStart - 1])) {
    return true;
  }
  if (IsDigit(p[kSizeColumnEnd - 1]) && IsDigit(p[kSizeColumnEnd])) {
    return true;
  }
  // The column's bytes are blanks and digits; a digit has bit 4 set.
  std::uint64_t column = 0;
  std::memcpy(&column, p + kSizeColumnStart - 1, 8);
  constexpr std::uint64_t kColumnBytes = (std::uint64_t{1} << 56) - 1;
  const std::uint64_t digits =
      ((column >> 4) & kEveryByte & kColumnBytes) * 0xFF;
  if (digits == 0) return false;
  const std::uint64_t from_first = ~((digits & (~digits + 1)) - 1);
  const std::uint64_t to_last =
      (std::uint64_t{1} << (64 - std::countl_zero(digits))) - 1;
  return (from_first & to_last & ~digits) != 0;
}

// Whether entry line head `line` has a misaligned size column or UTF-8
// text before it; `plain_column`: its size column is spaces and digits.
bool HasSizeColumnTrap(std::string_view line, bool plain_column) {
  if (std::endian::native == std::endian::little && plain_column &&
      line.size() >= kLineHeadBytes && !MayHaveSizeColumnTrap(line.data())) {
    return false;
  }
  return HasMisalignedSizeColumn(line) || HasUtf8BeforeSizeColumn(line);
}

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

void CountEntry(std::string_view line, ListingScan& scan) {
  ListingTotals& totals = scan.totals;
  if (totals.file_count == std::numeric_limits<std::int16_t>::max()) {
    RaiseTooManyEntries();
  }
  ++totals.file_count;
  const std::string_view column = SizeColumn(line);
  // Nearly every size column is spaces and digits alone.
  const double value = SpacedDigitsValue(column);
  if (!scan.signs.size_column &&
      HasSizeColumnTrap(line, value != kNotSpacedDigits)) [[unlikely]] {
    scan.signs.size_column = true;
  }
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

bool HasMisalignedSizeColumn(std::string_view line) {
  const std::string_view head = line.substr(0, kSizeColumnEnd);
  if (head.find_first_of(",\t") != std::string_view::npos) return true;
  if (line.size() < kSizeColumnStart) return false;
  if (IsDigit(ByteAt(line, kSizeColumnStart - 1)) &&
      IsDigit(ByteAt(line, kSizeColumnStart))) {
    return true;
  }
  if (IsDigit(ByteAt(line, kSizeColumnEnd)) &&
      IsDigit(ByteAt(line, kSizeColumnEnd + 1))) {
    return true;
  }
  return HasBlankBetweenDigits(SizeColumn(line));
}

bool HasUtf8BeforeSizeColumn(std::string_view line) {
  bool multi_byte = false;
  for (std::size_t i = 0; i < line.size() && i < kSizeColumnStart - 1;) {
    const Utf8Char c = DecodeUtf8(line.substr(i));
    if (c.length == 0) return false;
    multi_byte = multi_byte || c.length > 1;
    i += c.length;
  }
  return multi_byte;
}

ListingTotals ScanListing(LineFiles& files, const HeaderConfig& config,
                          int directory) {
  return ScanListingWithSigns(files, config, directory).totals;
}

ListingScan ScanListingWithSigns(LineFiles& files, const HeaderConfig& config,
                                 int directory) {
  const std::string name = ListingFileName(config, directory);
  const FileInUse file("listing", name);
  files.OpenInput(kInputFileNumber, name);
  ListingScan scan;
  std::array<char, kLineHeadBytes> head;
  // Only entry lines reach the visitor; the others are stepped over.
  files.ScanLines(kInputFileNumber, head, kNonEntryLines,
                  [&scan](std::string_view line) { CountEntry(line, scan); });
  scan.signs.input = files.SignsOf(kInputFileNumber);
  // Most often a 1Ah is the file's last byte: one read finds nothing after.
  if (scan.signs.input.end_mark_byte) {
    scan.signs.lines_after_end_mark = files.LinesAfterEndMark(kInputFileNumber);
  }
  files.CloseFile(kInputFileNumber);
  return scan;
}

}  // namespace qav
