// Reading a header as its readers see it: code page 437 bytes in lines, and
// "@X" colour codes that pick the PC text attribute of the bytes after them.
// The codes take no column; what is left is a grid of coloured cells.
#ifndef QAV_VIEW_SHOWN_TEXT_H_
#define QAV_VIEW_SHOWN_TEXT_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "textio/colour_code.h"

namespace qav {

// A PC text attribute byte: the high four bits the background (bit 7 the
// blink bit), the low four the foreground (bit 3 bright).
using TextAttribute = std::uint8_t;

// The attribute of the text before the first colour code: light grey on
// black.
inline constexpr TextAttribute kDefaultAttribute = 0x07;

struct ShownCell {
  char byte = ' ';  // the code page 437 character shown
  TextAttribute attribute = kDefaultAttribute;

  bool operator==(const ShownCell&) const = default;
};

using ShownLine = std::vector<ShownCell>;

struct ShownText {
  std::vector<ShownLine> lines;

  // The number of cells of the longest line (0 for no lines).
  int Width() const;
};

// Reads `bytes` in the header's form. A line ends at CR LF or at a lone LF;
// a lone CR is a character like any other. "@X" and two hexadecimal digits
// (either case) set the attribute of the cells after it, also on later
// lines; "@X" followed by anything else is shown as it stands. The last line
// needs no line end; bytes that end in a line end give no empty line after
// it. Never fails: every byte string reads as some text.
ShownText ReadShownText(std::string_view bytes);

}  // namespace qav

#endif  // QAV_VIEW_SHOWN_TEXT_H_
