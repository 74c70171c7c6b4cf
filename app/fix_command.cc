// SPDX-License-Identifier: MIT
#include "app/fix_command.h"

#include <cstdio>

#include "app/quoted_text.h"
#include "textio/cp437.h"

namespace qav {
namespace {

constexpr std::string_view kFixCommand = "qav40 --fix";

// A byte that either shell takes in its quotes as it is.
bool IsPlainAscii(char c) { return c >= ' ' && c <= '~'; }

// The code point of each character of `path`, read as UTF-8, to `take`;
// false at once for bytes that are no UTF-8 or where `take` says false.
template <typename Take>
bool EachCharacter(std::string_view path, const Take& take) {
  for (std::size_t i = 0; i < path.size();) {
    const Utf8Char c = DecodeUtf8(path.substr(i));
    if (c.length == 0 || !take(c.code_point)) return false;
    i += c.length;
  }
  return true;
}

// Whether `point` is text a terminal shows as it is: no control character
// of either range.
bool IsShownText(char32_t point) {
  return point >= ' ' && point != 0x7F && (point < 0x80 || point >= 0xA0);
}

// The bytes of `path` as a format of printf that writes them: each byte
// that is no printable ASCII in octal, and printf's own \ and %, and the
// quote, escaped.
std::string PrintfFormat(std::string_view path) {
  std::string format;
  for (const char c : path) {
    if (c == '\\') {
      format += "\\\\";
    } else if (c == '%') {
      format += "%%";
    } else if (c == '\'') {
      format += "'\\''";
    } else if (IsPlainAscii(c)) {
      format += c;
    } else {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o",
                    static_cast<unsigned>(static_cast<unsigned char>(c)));
      format += octal;
    }
  }
  return format;
}

std::optional<std::string> PosixWord(std::string_view path) {
  if (EachCharacter(path, IsShownText)) return ShellQuoted(path);
  // A command's output loses the LF bytes it ends with.
  if (path.ends_with('\n')) return std::nullopt;
  return "\"$(printf '" + PrintfFormat(path) + "')\"";
}

// Whether cmd.exe and PowerShell both take `point` inside double quotes as
// it is: cmd.exe expands % (and ! where delayed expansion is on) there,
// PowerShell $ and `, and PowerShell ends the quotes at a curly double
// quote too.
bool IsQuotedAlike(char32_t point) {
  if (!IsShownText(point)) return false;
  switch (point) {
    case '"':
    case '%':
    case '!':
    case '$':
    case '`':
    case 0x201C:
    case 0x201D:
    case 0x201E:
      return false;
    default:
      return true;
  }
}

std::optional<std::string> WindowsWord(std::string_view path) {
  // A backslash before the closing quote would escape it.
  if (path.ends_with('\\') || !EachCharacter(path, IsQuotedAlike)) {
    return std::nullopt;
  }
  return '"' + std::string(path) + '"';
}

// `path` in double quotes as a terminal shows its UTF-8; a path that is no
// such text, each byte as its code page 437 character.
std::string ShownPath(std::string_view path) {
  if (EachCharacter(path, IsShownText)) return '"' + std::string(path) + '"';
  return ShownQuoted(path);
}

}  // namespace

std::optional<std::string> ShellWordOf(CommandShell shell,
                                       std::string_view path) {
  const bool windows = shell == CommandShell::kWindows;
  std::string named(path);
  if (named.starts_with('-')) named.insert(0, windows ? ".\\" : "./");
  return windows ? WindowsWord(named) : PosixWord(named);
}

std::string FixAdvice(CommandShell shell, std::string_view options,
                      std::string_view path) {
  std::string command(kFixCommand);
  if (!options.empty()) command += " " + std::string(options);
  if (const std::optional<std::string> word = ShellWordOf(shell, path)) {
    return command + " " + *word;
  }
  return command + " and the file's path, which holds a character that " +
         (shell == CommandShell::kWindows
              ? "cmd.exe or PowerShell reads inside double quotes"
              : "a shell word cannot end in") +
         ", so write it for your shell: " + ShownPath(path);
}

}  // namespace qav
