// SPDX-License-Identifier: MIT
#include "app/trap_warnings.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/fix_command.h"
#include "app/quoted_text.h"
#include "textio/cp437.h"
#include "textio/windows1252.h"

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

// "2", "2 and 5", "2, 5 and 9", then ", and N more" past those listed.
std::string LineList(const TrapLines& lines) {
  std::string list;
  for (std::size_t i = 0; i < lines.numbers.size(); ++i) {
    if (i > 0) list += i + 1 == lines.numbers.size() ? " and " : ", ";
    list += std::to_string(lines.numbers[i]);
  }
  if (lines.count > lines.numbers.size()) {
    list +=
        ", and " + std::to_string(lines.count - lines.numbers.size()) + " more";
  }
  return list;
}

// "line 3" or "lines 3 and 5", as `LineList`.
std::string LinesNamed(const TrapLines& lines) {
  return (lines.count == 1 ? "line " : "lines ") + LineList(lines);
}

// The name Notepad gives the form, where it has one.
std::string Utf16FormName(const LineTraps& traps) {
  const bool little = traps.utf16 == Utf16Form::kLittleEndian;
  std::string name = little ? "UTF-16 little-endian" : "UTF-16 big-endian";
  if (!traps.utf16_byte_order_mark) return name + " without a byte order mark";
  return name + " with its byte order mark (Notepad's \"Unicode" +
         (little ? "" : " big endian") + "\")";
}

std::string Utf16Warning(const LineTraps& traps, std::string_view path,
                         CommandShell shell) {
  return "the file is written in " + Utf16FormName(traps) +
         ", two bytes a character: a run reads it byte by byte, drops its "
         "NUL bytes and misreads every line, and no fix of its bytes mends "
         "it; write it in code page 437: " +
         FixAdvice(shell, "", path);
}

std::string LineEndWarning(const LineTraps& traps, std::string_view path,
                           CommandShell shell) {
  const std::string fix =
      "; write CR LF line ends: " + FixAdvice(shell, "", path);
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

std::string ByteOrderMarkWarning(const LineTraps& traps, std::string_view path,
                                 CommandShell shell) {
  return std::string(
             "line 1 begins with a UTF-8 byte order mark (bytes EF BB BF), "
             "which a run reads as text of the line") +
         (traps.byte_order_mark_made_entry
              ? ", so that line 1, no entry line without it (empty, or "
                "beginning with \"%\" or a blank), is counted as an entry"
              : "") +
         "; write the file without it: " + FixAdvice(shell, "", path);
}

std::string EndMarkFix(std::string_view path, CommandShell shell) {
  const std::optional<std::string> word = ShellWordOf(shell, path);
  const std::optional<std::string> next =
      ShellWordOf(shell, std::string(path) + ".NEW");
  if (shell == CommandShell::kWindows || !word || !next) {
    return "delete the 1Ah byte in an editor that shows it";
  }
  // Written back in place, the file keeps its mode, owner and links.
  return "tr -d '\\032' < " + *word + " > " + *next + " && cat " + *next +
         " > " + *word + " && rm " + *next;
}

std::string EndMarkWarning(const LineTraps& traps, std::string_view path,
                           CommandShell shell) {
  return "a 1Ah byte (Ctrl-Z) ends the file for a run after line " +
         std::to_string(traps.EditorLines()) + ", so " +
         Counted(static_cast<std::uint64_t>(traps.lines_after_end_mark),
                 "line") +
         " after it " + (traps.lines_after_end_mark == 1 ? "is" : "are") +
         " not read; write the file without it: " + EndMarkFix(path, shell);
}

std::size_t MovedBy(const LineTraps& traps, ColumnMover mover) {
  return static_cast<std::size_t>(std::count_if(
      traps.misaligned_lines.begin(), traps.misaligned_lines.end(),
      [mover](const MisalignedLine& line) { return line.moved_by == mover; }));
}

std::string MisalignedWarning(const LineTraps& traps) {
  const MisalignedLine& first = traps.misaligned_lines.front();
  std::string warning =
      Counted(traps.misaligned, "entry line") +
      " with the size column out of place, the first line " +
      std::to_string(first.line) + ": " + ShownQuotedHead(first.text) +
      "; a run reads the size from columns 15 to 21 alone, so write it "
      "right-aligned, its last digit in column 21, with no comma or TAB "
      "before it";
  if (MovedBy(traps, ColumnMover::kLineOneMark) > 0) {
    warning +=
        "; in line 1 the byte order mark before it moves it 3 bytes right "
        "(see the byte order mark warning)";
  }
  if (const std::size_t by_utf8 = MovedBy(traps, ColumnMover::kUtf8)) {
    warning += "; in " + std::to_string(by_utf8) + " of them" +
               " UTF-8 text before it moves it (see the UTF-8 warning)";
  }
  return warning;
}

// What converting the file to code page 437 needs, then the command.
std::string Utf8Fix(const LineTraps& traps, std::string_view path,
                    CommandShell shell) {
  if (traps.first_not_utf8_line != 0) {
    return "the file also holds bytes that are no UTF-8 (the first in line " +
           std::to_string(traps.first_not_utf8_line) +
           "), so it cannot be converted whole: write those characters "
           "again in code page 437";
  }
  std::string fix;
  if (traps.uncoded.count > 0) {
    fix =
        "first replace the characters that code page 437 lacks, which the "
        "conversion refuses: " +
        CharacterList(traps.uncoded, false) + "; then ";
  }
  fix += "write the file in code page 437" +
         std::string(traps.byte_order_mark ? ", without its byte order mark"
                                           : "") +
         ": " + FixAdvice(shell, "", path);
  if (traps.likened.count > 0) {
    fix += ", which writes a plain likeness for " +
           CharacterList(traps.likened, true);
  }
  return fix;
}

std::string Utf8Warning(const LineTraps& traps, std::string_view path,
                        CommandShell shell) {
  if (traps.listing) {
    return "UTF-8 text before the size column in " +
           Counted(traps.utf8.count, "entry line") + " (" +
           LinesNamed(traps.utf8) +
           "): each character of more than one byte takes more bytes than "
           "the one column an editor shows, so the size column moves right; " +
           Utf8Fix(traps, path, shell);
  }
  return "UTF-8 text in " + LinesNamed(traps.utf8) +
         ": the header shows each character of more than one byte as two or "
         "more code page 437 characters; " +
         Utf8Fix(traps, path, shell);
}

std::string Windows1252Warning(const LineTraps& traps, std::string_view path,
                               CommandShell shell) {
  std::string warning =
      "Windows-1252 text (what Windows editors save as \"ANSI\") in " +
      LinesNamed(traps.windows1252) + ": \"" +
      Windows1252AsUtf8(traps.windows1252_word) +
      "\" as Windows-1252 reads it, which the header shows in code page 437 "
      "as " +
      ShownQuoted(traps.windows1252_word) + "; ";
  if (traps.utf8.count > 0) {
    return warning + "the file also holds UTF-8 text (" +
           LinesNamed(traps.utf8) +
           "), so it cannot be converted whole: write those characters "
           "again in code page 437";
  }
  return warning + "convert it from Windows-1252 to code page 437: " +
         FixAdvice(shell, "--windows-1252", path);
}

}  // namespace

std::vector<TrapWarning> LineTrapWarnings(const LineTraps& traps,
                                          std::string_view path,
                                          CommandShell shell) {
  if (traps.utf16 != Utf16Form::kNone) {
    return {{TrapKind::kUtf16, Utf16Warning(traps, path, shell)}};
  }
  std::vector<TrapWarning> warnings;
  if (traps.lone_lf_bytes > 0) {
    warnings.push_back(
        {TrapKind::kLineEnds, LineEndWarning(traps, path, shell)});
  }
  if (traps.byte_order_mark) {
    warnings.push_back({TrapKind::kByteOrderMarkAtStart,
                        ByteOrderMarkWarning(traps, path, shell)});
  }
  if (traps.lines_after_end_mark > 0) {
    warnings.push_back(
        {TrapKind::kEndMark, EndMarkWarning(traps, path, shell)});
  }
  if (traps.misaligned > 0) {
    warnings.push_back(
        {TrapKind::kMisalignedSizeColumn, MisalignedWarning(traps)});
  }
  if (traps.utf8.count > 0) {
    warnings.push_back({TrapKind::kUtf8, Utf8Warning(traps, path, shell)});
  }
  if (traps.windows1252.count > 0) {
    warnings.push_back(
        {TrapKind::kWindows1252, Windows1252Warning(traps, path, shell)});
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

}  // namespace qav
