// SPDX-License-Identifier: MIT
#include "header/listing_scan.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "failure/failure.h"
#include "failure/failure_scope.h"
#include "numtext/digits.h"
#include "numtext/numeric_value.h"
#include "platform/byte_masks.h"
#include "textio/cp437.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qav {
namespace {

// The last column of the size column, and the head of a line a scan
// looks at: up to the column after it, where a digit tells a cut number.
constexpr std::size_t kSizeColumnEnd = kSizeColumnStart + kSizeColumnWidth - 1;
constexpr std::size_t kLineHeadBytes = kSizeColumnEnd + 1;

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

// The value of a size column of seven bytes whose blanks all lead its
// digits ("  41236"), which nearly every column is; kNotSpacedDigits for
// any other column.
double RightAlignedColumnValue(std::string_view column) {
  if (std::endian::native != std::endian::little ||
      column.size() != kSizeColumnWidth) {
    return kNotSpacedDigits;
  }
  // A blank, then the seven bytes: two loads of four that overlap.
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::memcpy(&first, column.data(), 4);
  std::memcpy(&last, column.data() + 3, 4);
  return spaced_digits::RightAlignedValue(std::uint64_t{' '} |
                                          (std::uint64_t{first} << 8) |
                                          (std::uint64_t{last} << 32));
}

// Bit i set where p[i] is a byte of 80h or more, a control byte or a
// comma, i from 0 to 15: one signed comparison takes the first two.
// REQUIRES: 16 bytes are readable at p.
inline std::uint32_t MarkedBytesMask16(const char* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i marked = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(' ')),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(marked));
#else
  return (~BytesAtMostMask16(p, 0x7F) | BytesAtMostMask16(p, 0x1F) |
          (BytesAtMostMask16(p, ',') & ~BytesAtMostMask16(p, ',' - 1))) &
         0xFFFF;
#endif
}

// Whether the first 22 bytes at `p`, an entry line's head whose size column
// is right-aligned (its blanks lead its digits), may hold a misaligned size
// column or UTF-8 text before it: a byte of 80h or more, a control byte or
// a comma in the first 16 (the column's own bytes are none of them), or a
// digit just before or just after the column. A blank between its digits
// it cannot hold.
bool MayHaveSizeColumnTrap(const char* p) {
  const std::uint32_t marks = MarkedBytesMask16(p);
  if (marks != 0) return true;
  // The bytes on either side of the column are blanks on most lines.
  return IsDigit(p[kSizeColumnStart - 2]) || IsDigit(p[kSizeColumnEnd]);
}

// The exact rules, for the few lines the quick test does not clear: out of
// the scan's loop.
[[gnu::cold, gnu::noinline]] bool HasSizeColumnTrapByTheRules(
    std::string_view line) {
  return HasMisalignedSizeColumn(line) || HasUtf8BeforeSizeColumn(line);
}

// Whether entry line head `line` has a misaligned size column or UTF-8
// text before it; `right_aligned`: its size column's blanks lead its digits.
bool HasSizeColumnTrap(std::string_view line, bool right_aligned) {
  if (right_aligned && line.size() >= kLineHeadBytes &&
      !MayHaveSizeColumnTrap(line.data())) {
    return false;
  }
  return HasSizeColumnTrapByTheRules(line);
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
  // Nearly every size column is spaces and digits alone, most of them
  // right-aligned.
  double value = RightAlignedColumnValue(column);
  const bool right_aligned = value != kNotSpacedDigits;
  if (!right_aligned) value = SpacedDigitsValue(column);
  if (!scan.signs.size_column && HasSizeColumnTrap(line, right_aligned))
      [[unlikely]] {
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
  const bool digit_before = IsDigit(ByteAt(line, kSizeColumnStart - 1));
  const bool digit_after = IsDigit(ByteAt(line, kSizeColumnEnd + 1));
  // A size wholly outside a blank column: the run adds 0.
  const std::string_view column = SizeColumn(line);
  if ((digit_before || digit_after) &&
      column.find_first_not_of(' ') == std::string_view::npos) {
    return true;
  }
  if (digit_before && IsDigit(ByteAt(line, kSizeColumnStart))) return true;
  if (digit_after && IsDigit(ByteAt(line, kSizeColumnEnd))) return true;
  return HasBlankBetweenDigits(column);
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
  files.OpenInput(kInputFileNumber, name, "listing");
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
