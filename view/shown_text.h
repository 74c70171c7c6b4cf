// Reading a header as its readers see it: code page 437 bytes in lines, and
// "@X" colour codes that pick the PC text attribute of the bytes after them.
// The codes take no column; what is left is a grid of coloured cells.
#ifndef QAV_VIEW_SHOWN_TEXT_H_
#define QAV_VIEW_SHOWN_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <span>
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

// The cells of one line.
using ShownLine = std::span<const ShownCell>;

// The lines' cells lie one after another in one array, so that a text
// takes about two bytes a cell and eight a line, however short its lines.
struct ShownText {
  std::vector<ShownCell> cells;
  std::vector<std::size_t> line_ends;  // where each line's cells end

  std::size_t LineCount() const { return line_ends.size(); }
  // The cells of line `index`, from 0.
  // REQUIRES: `index` < `LineCount()`.
  ShownLine Line(std::size_t index) const;
  // Adds a line of `line` after the others.
  void AddLine(ShownLine line);
  // The number of cells of the longest line (0 for no lines).
  int Width() const;

  bool operator==(const ShownText&) const = default;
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
