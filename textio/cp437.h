// SPDX-License-Identifier: MIT
// The characters of code page 437, the character set of every text the
// program reads and writes, for showing them on a UTF-8 terminal. Control
// bytes show as their glyphs too, so no byte of a text can steer the
// terminal.
#ifndef QAV_TEXTIO_CP437_H_
#define QAV_TEXTIO_CP437_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qav {

// Appends to `out` the UTF-8 form of the character that `byte` shows.
void AppendShownAsUtf8(char byte, std::string& out);

// The UTF-8 form of `text`, each byte as the character it shows.
std::string ShownAsUtf8(std::string_view text);

// The character that begins `text` read as UTF-8: its code point and its
// bytes, 1 for a byte below 80h; length 0 where no valid sequence begins
// (a code page 437 byte, a sequence cut short, overlong or a surrogate).
// REQUIRES: `text` is not empty.
struct Utf8Char {
  char32_t code_point = 0;
  std::size_t length = 0;
};
Utf8Char DecodeUtf8(std::string_view text);

// Whether `text` is valid UTF-8 holding at least one multi-byte sequence.
bool IsMultiByteUtf8(std::string_view text);

// Whether code page 437 has the character `code_point` as text is
// converted into it: ASCII, and the characters of bytes 80h to FFh.
bool HasCp437Form(char32_t code_point);

// The plain text that stands in for `code_point` where code page 437 lacks
// it, or has it but a run reads it otherwise, and a likeness is plain: "-"
// for a dash, "\"" and "'" for curly quotes, "..." for an ellipsis, a blank
// for a no-break space. Empty for every other character.
std::string_view PlainLikenessOf(char32_t code_point);

// The byte of code page 437 that text of `code_point` is converted into:
// ASCII as it is, else the byte from 80h to FFh that shows it; nothing
// where `HasCp437Form` is false.
std::optional<char> Cp437ByteOf(char32_t code_point);

}  // namespace qav

#endif  // QAV_TEXTIO_CP437_H_
