#include "app/check_traps.h"

#include <algorithm>

#include "failure/failure_scope.h"
#include "header/listing_scan.h"
#include "textio/cp437.h"

namespace qav {
namespace {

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

// The bytes of the UTF-8 sequence `lead` begins, or 0 for no lead byte.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// "1 line", "2 lines".
std::string Counted(std::size_t count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) +
         (count == 1 ? "" : "s");
}

// At most this many bytes of a line are quoted in a warning.
constexpr std::size_t kQuotedBytes = 60;

// `ShownQuoted` of the first `kQuotedBytes` bytes of `line`, then "..."
// when it is longer.
std::string ShownQuotedHead(std::string_view line) {
  if (line.size() <= kQuotedBytes) return ShownQuoted(line);
  return ShownQuoted(line.substr(0, kQuotedBytes)) + "...";
}

}  // namespace

void CountLineTraps(std::string_view line, LineTraps& traps) {
  ++traps.lines;
  traps.lone_lf_bytes +=
      static_cast<std::size_t>(std::count(line.begin(), line.end(), '\n'));
  if (traps.lines == 1 && line.starts_with(kByteOrderMark)) {
    traps.byte_order_mark = true;
  }
}

void CountListingLineTraps(std::string_view line, LineTraps& traps) {
  CountLineTraps(line, traps);
  if (!IsEntryLine(line) || !HasMisalignedSizeColumn(line)) return;
  if (traps.misaligned++ == 0) {
    traps.first_misaligned = traps.lines;
    traps.first_misaligned_text = line;
  }
}

bool HasMisalignedSizeColumn(std::string_view line) {
  const std::size_t start = kSizeColumnStart;
  const std::size_t end = kSizeColumnStart + kSizeColumnWidth - 1;
  const std::string_view head = line.substr(0, end);
  if (head.find_first_of(",\t") != std::string_view::npos) return true;
  if (line.size() < start) return false;
  if (IsDigit(ByteAt(line, start - 1)) && IsDigit(ByteAt(line, start))) {
    return true;
  }
  if (IsDigit(ByteAt(line, end)) && IsDigit(ByteAt(line, end + 1))) {
    return true;
  }
  return HasBlankBetweenDigits(line.substr(start - 1, kSizeColumnWidth));
}

bool IsMultiByteUtf8(std::string_view text) {
  bool multi_byte = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = SequenceLength(lead);
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
    }
    multi_byte = true;
    i += length;
  }
  return multi_byte;
}

LineTraps ReadListingTraps(LineFiles& files, std::string_view name) {
  const FileInUse file("listing", name);
  LineTraps traps;
  files.OpenInput(kInputFileNumber, name);
  while (!files.AtEnd(kInputFileNumber)) {
    CountListingLineTraps(files.ReadLine(kInputFileNumber), traps);
  }
  files.CloseFile(kInputFileNumber);
  return traps;
}

std::vector<std::string> LineTrapWarnings(std::string_view name,
                                          const LineTraps& traps) {
  std::vector<std::string> warnings;
  const std::string word = ShellQuoted(ShownAsUtf8(name));
  if (traps.lone_lf_bytes > 0) {
    const std::string what =
        traps.lines == 1
            ? "a run reads the whole file as one line"
            : "a run reads " + Counted(traps.lines, "line") +
                  " where an editor shows " +
                  Counted(traps.lines + traps.lone_lf_bytes, "line");
    warnings.push_back(ShownQuoted(name) +
                       " has lines that end in LF alone, without CR: " + what +
                       "; write CR LF line ends: sed -i 's/$/\\r/' " + word +
                       ", or unix2dos " + word);
  }
  if (traps.byte_order_mark) {
    warnings.push_back(
        "line 1 begins with a UTF-8 byte order mark (bytes EF BB BF), which "
        "a run reads as text of the line; write the file without it: "
        "sed -i '1s/^\\xEF\\xBB\\xBF//' " +
        word);
  }
  if (traps.misaligned > 0) {
    warnings.push_back(
        Counted(traps.misaligned, "entry line") +
        " with the size column out of place, the first line " +
        std::to_string(traps.first_misaligned) + ": " +
        ShownQuotedHead(traps.first_misaligned_text) +
        "; a run reads the size from columns 15 to 21 alone, so write it "
        "right-aligned, its last digit in column 21, with no comma or TAB "
        "before it");
  }
  return warnings;
}

std::string ShownQuoted(std::string_view text) {
  return '"' + ShownAsUtf8(text) + '"';
}

std::string ShellQuoted(std::string_view text) {
  std::string word = "'";
  for (const char c : text) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

}  // namespace qav
