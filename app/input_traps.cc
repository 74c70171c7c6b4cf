// SPDX-License-Identifier: MIT
#include "app/input_traps.h"

#include <algorithm>
#include <exception>

#include "failure/failure.h"
#include "textio/windows1252.h"

namespace qav {
namespace {

// Counts the UTF-8 facts of `text`, bytes of a line that begins at editor
// line `line`: the characters code page 437 lacks and the first byte that
// is no UTF-8. Gives whether it holds a multi-byte character.
bool CountUtf8(std::string_view text, std::int64_t line, std::int64_t column,
               LineTraps& traps) {
  bool multi_byte = false;
  for (std::size_t i = 0; i < text.size(); ++column) {
    if (text[i] == kLf) {
      ++line;
      column = 0;
      ++i;
      continue;
    }
    const Utf8Char c = DecodeUtf8(text.substr(i));
    if (c.length == 0) {
      if (traps.first_not_utf8_line == 0) traps.first_not_utf8_line = line;
      ++i;
      continue;
    }
    if (c.length > 1) multi_byte = true;
    if (!HasCp437Form(c.code_point)) {
      NamedCharacters& kind =
          PlainLikenessOf(c.code_point).empty() ? traps.uncoded : traps.likened;
      kind.Add({line, column, c.code_point});
    }
    i += c.length;
  }
  return multi_byte;
}

// A byte of a word: an ASCII letter or digit, or any byte of 80h or more.
bool IsWordByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
}

// The word of `text` around byte `at`.
std::string_view WordAround(std::string_view text, std::size_t at) {
  std::size_t first = at;
  while (first > 0 && IsWordByte(text[first - 1])) --first;
  std::size_t end = at;
  while (end < text.size() && IsWordByte(text[end])) ++end;
  return text.substr(first, end - first);
}

// A line of QAV.CFG that is no UTF-8 and shows Windows-1252 letters.
void CountWindows1252(std::string_view text, std::int64_t line,
                      LineTraps& traps) {
  if (traps.listing || IsMultiByteUtf8(text)) return;
  const std::size_t at = Windows1252LetterAt(text);
  if (at == std::string_view::npos) return;
  if (traps.windows1252.count == 0) {
    traps.windows1252_word = std::string(WordAround(text, at));
  }
  traps.windows1252.Add(line);
}

// What moved the size column of entry line `line`, read as `text` (without
// the byte order mark of line 1, where it has one).
ColumnMover MoverOf(std::string_view line, std::string_view text) {
  if (text.size() != line.size() && !HasMisalignedSizeColumn(text)) {
    return ColumnMover::kLineOneMark;
  }
  return HasUtf8BeforeSizeColumn(text) ? ColumnMover::kUtf8
                                       : ColumnMover::kNone;
}

void CountMisaligned(std::string_view line, std::string_view text,
                     std::int64_t number, LineTraps& traps) {
  if (traps.misaligned++ < kListedTraps) {
    traps.misaligned_lines.push_back(
        {number, std::string(line), MoverOf(line, text)});
  }
}

// The entry-line traps of listing line `line`, `text` without its byte
// order mark, which begins on editor line `number`.
void CountListingLine(std::string_view line, std::string_view text,
                      std::int64_t number, LineTraps& traps) {
  if (!IsEntryLine(line)) return;
  if (!IsEntryLine(text)) {
    traps.byte_order_mark_made_entry = true;
    return;
  }
  if (HasMisalignedSizeColumn(line)) {
    CountMisaligned(line, text, number, traps);
  }
  if (HasUtf8BeforeSizeColumn(text)) traps.utf8.Add(number);
}

}  // namespace

void CountLineTraps(std::string_view line, LineTraps& traps, LineUse use) {
  ++traps.lines;
  const std::int64_t first_line = traps.next_editor_line;
  const auto lone_lf =
      static_cast<std::uint64_t>(std::count(line.begin(), line.end(), kLf));
  traps.lone_lf_bytes += lone_lf;
  traps.next_editor_line += 1 + static_cast<std::int64_t>(lone_lf);
  traps.last_ends_in_lf = line.ends_with(kLf);
  std::string_view text = line;
  if (traps.lines == 1 && line.starts_with(kByteOrderMark)) {
    traps.byte_order_mark = true;
    text.remove_prefix(kByteOrderMark.size());
  }
  if (use == LineUse::kHostPath) return;
  // An editor shows no byte order mark: the text after it is column 1.
  const bool multi_byte = CountUtf8(text, first_line, 1, traps);
  if (traps.listing) {
    CountListingLine(line, text, first_line, traps);
    return;
  }
  if (multi_byte) traps.utf8.Add(first_line);
  CountWindows1252(text, first_line, traps);
}

int HostPathLineOf(const Host& host, const ConfigLines& lines) {
  if (!host.NamesAreBytes()) return 0;
  try {
    const int count = DirectoryCountOf(lines);
    return count >= 0 ? count + 2 : 0;
  } catch (const Failure&) {
    // A run fails at the count, before any name is formed.
    return 0;
  }
}

LineTraps ConfigurationTraps(const ConfigFileRead& read, int host_path_line) {
  LineTraps traps;
  traps.utf16 = read.signs.utf16;
  traps.utf16_byte_order_mark = read.signs.utf16_byte_order_mark;
  int number = 0;
  for (const std::string& line : read.lines) {
    ++number;
    CountLineTraps(
        line, traps,
        number == host_path_line ? LineUse::kHostPath : LineUse::kText);
  }
  traps.lines_after_end_mark = read.lines_after_end_mark;
  return traps;
}

void CloseIgnoringFailure(LineFiles& files, int number) {
  try {
    files.CloseFile(number);
  } catch (const Failure&) {
  }
}

void ReadFileTraps(LineFiles& files, std::string_view name,
                   const TrapsRead& how, LineTraps& traps) {
  const int number = how.file_number;
  files.OpenInput(number, name, how.role);
  const auto take_utf16 = [&] {
    const InputSigns& signs = files.SignsOf(number);
    traps.utf16 = signs.utf16;
    traps.utf16_byte_order_mark = signs.utf16_byte_order_mark;
  };
  try {
    while (!files.AtEnd(number) &&
           (how.last_line == 0 || traps.next_editor_line <= how.last_line)) {
      CountLineTraps(files.ReadLine(number), traps);
    }
  } catch (const Failure& failure) {
    if (failure.number() == FailureNumber::kOutOfStringSpace) {
      traps.line_too_long = true;
      traps.lone_lf_bytes = std::max<std::uint64_t>(
          traps.lone_lf_bytes, files.SignsOf(number).lone_lf_bytes);
    }
    take_utf16();
    throw;
  }
  take_utf16();
  if (how.last_line == 0) {
    traps.lines_after_end_mark = files.LinesAfterEndMark(number);
  }
  files.CloseFile(number);
}

void ReadListingTraps(LineFiles& files, std::string_view name,
                      LineTraps& traps) {
  traps.listing = true;
  ReadFileTraps(files, name, {.role = "listing"}, traps);
}

bool HasTraps(const LineTraps& traps) {
  return traps.utf16 != Utf16Form::kNone || traps.lone_lf_bytes > 0 ||
         traps.byte_order_mark || traps.lines_after_end_mark > 0 ||
         traps.misaligned > 0 || traps.utf8.count > 0 ||
         traps.windows1252.count > 0;
}

std::string DiskPathFor(Host& host, std::string_view name) {
  try {
    return host.DiskPathOf(name);
  } catch (const std::exception&) {
    return std::string(name);
  }
}

}  // namespace qav
