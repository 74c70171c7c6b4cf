// The characters of code page 437, the character set of every text the
// program reads and writes, for showing them on a UTF-8 terminal. Control
// bytes show as their glyphs too, so no byte of a text can steer the
// terminal.
#ifndef QAV_TEXTIO_CP437_H_
#define QAV_TEXTIO_CP437_H_

#include <string>
#include <string_view>

namespace qav {

// Appends to `out` the UTF-8 form of the character that `byte` shows.
void AppendShownAsUtf8(char byte, std::string& out);

// The UTF-8 form of `text`, each byte as the character it shows.
std::string ShownAsUtf8(std::string_view text);

}  // namespace qav

#endif  // QAV_TEXTIO_CP437_H_
