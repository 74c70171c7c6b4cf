// SPDX-License-Identifier: MIT
// Windows-1252, the 8-bit character set Windows editors write as "ANSI"
// text: its characters, to show such text as it was meant, and the rule by
// which text that code page 437 shows otherwise is taken for it.
#ifndef QAV_TEXTIO_WINDOWS1252_H_
#define QAV_TEXTIO_WINDOWS1252_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace qav {

// The character of `byte` in Windows-1252, as a code point; 0 for the five
// bytes it leaves unused (81h, 8Dh, 8Fh, 90h, 9Dh).
char32_t Windows1252CodePoint(unsigned char byte);

// The UTF-8 form of `text` read as Windows-1252; an unused byte shows as
// U+FFFD.
std::string Windows1252AsUtf8(std::string_view text);

// Where `text` shows Windows-1252 letters: the first byte from C0h to FFh
// that stands between two ASCII letters (a letter in Windows-1252, in code
// page 437 a line-drawing character, a Greek letter or a sign, which no
// word holds), E1h left out (code page 437's sharp s); npos for none.
std::size_t Windows1252LetterAt(std::string_view text);

}  // namespace qav

#endif  // QAV_TEXTIO_WINDOWS1252_H_
