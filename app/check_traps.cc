// SPDX-License-Identifier: MIT
#include "app/check_traps.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "failure/failure.h"

namespace qav {
namespace {

// "1 line", "2 lines".
std::string Counted(std::uint64_t count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) +
         (count == 1 ? "" : "s");
}

// At most this many bytes of a line are quoted in a warning of the report,
// whose rows give a quoted line the room a run's diagnostic cannot
// (`kDiagnosticQuotedBytes`).
constexpr std::size_t kReportQuotedBytes = 60;

// `ShownQuoted` of the first `kReportQuotedBytes` bytes of `line`, then
// "..." when it is longer.
std::string ShownQuotedHead(std::string_view line) {
  if (line.size() <= kReportQuotedBytes) return ShownQuoted(line);
  return ShownQuoted(line.substr(0, kReportQuotedBytes)) + "...";
}

// "U+2013".
std::string CodePointName(char32_t code_point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

// "2", "2 and 5", "2, 5 and 9", then ", and N more" past those listed.
std::string LineList(const std::vector<std::int64_t>& numbers,
                     std::uint64_t total) {
  std::string list;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) list += i + 1 == numbers.size() ? " and " : ", ";
    list += std::to_string(numbers[i]);
  }
  if (total > numbers.size()) {
    list += ", and " + std::to_string(total - numbers.size()) + " more";
  }
  return list;
}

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
    if (!HasCp437Form(c.code_point) && traps.uncoded++ < kListedTraps) {
      traps.uncoded_characters.push_back({line, column, c.code_point});
    }
    i += c.length;
  }
  return multi_byte;
}

void CountUtf8Line(LineTraps& traps, std::int64_t line) {
  if (traps.utf8_lines++ < kListedTraps) {
    traps.utf8_line_numbers.push_back(line);
  }
}

void CountMisaligned(std::string_view line, std::int64_t number,
                     LineTraps& traps) {
  if (traps.misaligned++ < kListedTraps) {
    traps.misaligned_lines.push_back(
        {number, std::string(line), HasUtf8BeforeSizeColumn(line)});
  }
}

// A byte of a host path that a shell word may hold as it is.
bool IsPlainPathByte(char c) { return c >= ' ' && c <= '~'; }

// `text` as one word of bash, for a path with bytes that are not printable
// ASCII: $'...' with each such byte as \xHH, so that the word names the
// file exactly and shows no control byte.
std::string EscapedShellWord(std::string_view text) {
  std::string word = "$'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') {
      word += '\\';
      word += c;
    } else if (IsPlainPathByte(c)) {
      word += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X",
                    static_cast<unsigned>(static_cast<unsigned char>(c)));
      word += hex;
    }
  }
  return word + "'";
}

// `path` as one shell word that names it exactly.
std::string PathWord(std::string_view path) {
  if (std::all_of(path.begin(), path.end(), IsPlainPathByte)) {
    return ShellQuoted(path);
  }
  return EscapedShellWord(path);
}

// The command that writes the file anew through `filter`, replacing it
// only when the filter has succeeded.
std::string Rewritten(std::string_view filter, std::string_view path) {
  const std::string word = PathWord(path);
  const std::string next = PathWord(std::string(path) + ".NEW");
  return std::string(filter) + " " + word + " > " + next + " && mv " + next +
         " " + word;
}

std::string LineEndWarning(const LineTraps& traps, std::string_view path) {
  const std::string word = PathWord(path);
  const std::string fix = "; write CR LF line ends: sed -i 's/\\r*$/\\r/' " +
                          word + " (or unix2dos " + word + ")";
  const std::int64_t shown = traps.EditorLines();
  if (traps.line_too_long) {
    return "its lines end in LF alone, so a run reads them as one line, too "
           "long to read" +
           fix;
  }
  if (traps.lines == 1) {
    return "its lines end in LF alone, so it is read as one line where an "
           "editor shows " +
           Counted(static_cast<std::uint64_t>(shown), "line") + fix;
  }
  return std::to_string(traps.lone_lf_bytes) + " of its " +
         Counted(static_cast<std::uint64_t>(shown), "line") +
         " end in LF alone among lines that end in CR LF, so a run reads "
         "each with the line after it, " +
         Counted(traps.lines, "line") + " in all" +
         (traps.listing ? ", and an entry read so is lost" : "") + fix;
}

std::string ByteOrderMarkWarning(std::string_view path) {
  return "line 1 begins with a UTF-8 byte order mark (bytes EF BB BF), which "
         "a run reads as text of the line; write the file without it: "
         "sed -i '1s/^\\xEF\\xBB\\xBF//' " +
         PathWord(path);
}

std::string EndMarkWarning(const LineTraps& traps, std::string_view path) {
  return "a 1Ah byte (Ctrl-Z) ends the file for a run after line " +
         std::to_string(traps.EditorLines()) + ", so " +
         Counted(static_cast<std::uint64_t>(traps.lines_after_end_mark),
                 "line") +
         " after it " + (traps.lines_after_end_mark == 1 ? "is" : "are") +
         " not read; write the file without it: " +
         Rewritten("tr -d '\\032' <", path);
}

std::string MisalignedWarning(const LineTraps& traps) {
  const auto by_utf8 = static_cast<std::size_t>(std::count_if(
      traps.misaligned_lines.begin(), traps.misaligned_lines.end(),
      [](const MisalignedLine& line) { return line.utf8; }));
  const MisalignedLine& first = traps.misaligned_lines.front();
  std::string warning =
      Counted(traps.misaligned, "entry line") +
      " with the size column out of place, the first line " +
      std::to_string(first.line) + ": " + ShownQuotedHead(first.text) +
      "; a run reads the size from columns 15 to 21 alone, so write it "
      "right-aligned, its last digit in column 21, with no comma or TAB "
      "before it";
  if (by_utf8 > 0) {
    warning += "; in " + std::to_string(by_utf8) + " of them" +
               " UTF-8 text before it moves it (see the UTF-8 warning)";
  }
  return warning;
}

// What converting the file to code page 437 needs, then the command.
std::string Utf8Fix(const LineTraps& traps, std::string_view path) {
  if (traps.first_not_utf8_line != 0) {
    return "the file also holds bytes that are no UTF-8 (the first in line " +
           std::to_string(traps.first_not_utf8_line) +
           "), so it cannot be converted whole: write those characters "
           "again in code page 437";
  }
  std::string fix;
  if (traps.uncoded > 0) {
    fix = "first replace the characters that code page 437 lacks: ";
    for (std::size_t i = 0; i < traps.uncoded_characters.size(); ++i) {
      const UncodedCharacter& c = traps.uncoded_characters[i];
      if (i > 0) fix += ", ";
      fix += "line " + std::to_string(c.line) + ", column " +
             std::to_string(c.column) + ": " + CodePointName(c.code_point);
    }
    if (traps.uncoded > traps.uncoded_characters.size()) {
      fix += ", and " +
             std::to_string(traps.uncoded - traps.uncoded_characters.size()) +
             " more";
    }
    fix += "; then ";
  }
  return fix + "write the file in code page 437" +
         (traps.byte_order_mark ? ", once without its byte order mark" : "") +
         ": " + Rewritten("iconv -f UTF-8 -t CP437", path);
}

std::string Utf8Warning(const LineTraps& traps, std::string_view path) {
  const std::string lines = LineList(traps.utf8_line_numbers, traps.utf8_lines);
  if (traps.listing) {
    return "UTF-8 text before the size column in " +
           Counted(traps.utf8_lines, "entry line") +
           (traps.utf8_lines == 1 ? " (line " : " (lines ") + lines +
           "): each character of more than one byte takes more bytes than "
           "the one column an editor shows, so the size column moves right; " +
           Utf8Fix(traps, path);
  }
  return std::string("UTF-8 text in ") +
         (traps.utf8_lines == 1 ? "line " : "lines ") + lines +
         ": the header shows each character of more than one byte as two or "
         "more code page 437 characters; " +
         Utf8Fix(traps, path);
}

}  // namespace

void CountLineTraps(std::string_view line, LineTraps& traps) {
  ++traps.lines;
  const std::int64_t first_line = traps.next_editor_line;
  const auto lone_lf =
      static_cast<std::size_t>(std::count(line.begin(), line.end(), kLf));
  traps.lone_lf_bytes += lone_lf;
  traps.next_editor_line += 1 + static_cast<std::int64_t>(lone_lf);
  traps.last_ends_in_lf = line.ends_with(kLf);
  std::string_view text = line;
  if (traps.lines == 1 && line.starts_with(kByteOrderMark)) {
    traps.byte_order_mark = true;
    text.remove_prefix(kByteOrderMark.size());
  }
  // An editor shows no byte order mark: the text after it is column 1.
  const bool multi_byte = CountUtf8(text, first_line, 1, traps);
  if (!traps.listing) {
    if (multi_byte) CountUtf8Line(traps, first_line);
    return;
  }
  if (!IsEntryLine(line)) return;
  if (HasMisalignedSizeColumn(line)) CountMisaligned(line, first_line, traps);
  if (HasUtf8BeforeSizeColumn(text)) CountUtf8Line(traps, first_line);
}

LineTraps ConfigurationTraps(const ConfigFileRead& read) {
  LineTraps traps;
  for (const std::string& line : read.lines) CountLineTraps(line, traps);
  traps.lines_after_end_mark = read.lines_after_end_mark;
  return traps;
}

void ReadListingTraps(LineFiles& files, std::string_view name,
                      LineTraps& traps) {
  traps.listing = true;
  files.OpenInput(kInputFileNumber, name, "listing");
  try {
    while (!files.AtEnd(kInputFileNumber)) {
      CountLineTraps(files.ReadLine(kInputFileNumber), traps);
    }
  } catch (const Failure& failure) {
    if (failure.number() == FailureNumber::kOutOfStringSpace) {
      traps.line_too_long = true;
      traps.lone_lf_bytes = std::max<std::uint64_t>(
          traps.lone_lf_bytes, files.SignsOf(kInputFileNumber).lone_lf_bytes);
    }
    throw;
  }
  traps.lines_after_end_mark = files.LinesAfterEndMark(kInputFileNumber);
  files.CloseFile(kInputFileNumber);
}

bool HasTraps(const LineTraps& traps) {
  return traps.lone_lf_bytes > 0 || traps.byte_order_mark ||
         traps.lines_after_end_mark > 0 || traps.misaligned > 0 ||
         traps.utf8_lines > 0;
}

std::vector<TrapWarning> LineTrapWarnings(const LineTraps& traps,
                                          std::string_view path) {
  std::vector<TrapWarning> warnings;
  if (traps.lone_lf_bytes > 0) {
    warnings.push_back({TrapKind::kLineEnds, LineEndWarning(traps, path)});
  }
  if (traps.byte_order_mark) {
    warnings.push_back(
        {TrapKind::kByteOrderMarkAtStart, ByteOrderMarkWarning(path)});
  }
  if (traps.lines_after_end_mark > 0) {
    warnings.push_back({TrapKind::kEndMark, EndMarkWarning(traps, path)});
  }
  if (traps.misaligned > 0) {
    warnings.push_back(
        {TrapKind::kMisalignedSizeColumn, MisalignedWarning(traps)});
  }
  if (traps.utf8_lines > 0) {
    warnings.push_back({TrapKind::kUtf8, Utf8Warning(traps, path)});
  }
  return warnings;
}

std::vector<std::string> MisalignedLineRows(const LineTraps& traps) {
  std::vector<std::string> rows;
  for (const MisalignedLine& line : traps.misaligned_lines) {
    rows.push_back("line " + std::to_string(line.line) + ": " +
                   ShownQuotedHead(line.text));
  }
  if (traps.misaligned > traps.misaligned_lines.size()) {
    rows.push_back(
        "and " +
        Counted(traps.misaligned - traps.misaligned_lines.size(), "line") +
        " more");
  }
  return rows;
}

std::string HostPathIn(Host& host, std::string_view prefix,
                       std::string_view name) {
  try {
    const PrefixPlace place = host.InspectPrefix(prefix);
    if (!place.drive_mapped) return std::string(name);
    return place.folder + std::string(name.substr(prefix.size()));
  } catch (const std::exception&) {
    return std::string(name);
  }
}

void AddTraps(CheckReport& report, Host& host, const LineTraps& traps,
              std::string_view prefix, std::string_view name) {
  if (!HasTraps(traps)) return;
  const std::string path = HostPathIn(host, prefix, name);
  for (const TrapWarning& warning : LineTrapWarnings(traps, path)) {
    report.Warn(warning.text);
    if (warning.kind != TrapKind::kMisalignedSizeColumn) continue;
    for (const std::string& row : MisalignedLineRows(traps)) {
      report.Detail(row);
    }
  }
}

}  // namespace qav
