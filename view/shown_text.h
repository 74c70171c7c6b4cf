// SPDX-License-Identifier: MIT
// Reading a header as its readers see it: code page 437 bytes in lines, and
// "@X" colour codes that pick the PC text attribute of the bytes after them.
// The codes take no column; what is left is a grid of coloured cells.
#ifndef QAV_VIEW_SHOWN_TEXT_H_
#define QAV_VIEW_SHOWN_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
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

// The lines' cells lie one after another in one array, and each line's
// length in cells takes a few bytes of a second one (seven bits a byte, the
// low ones first, the high bit set on every byte but the last), so that a
// text takes about two bytes a cell and one a line, however short its
// lines. The lines are read in order, from `begin()` to `end()`.
class ShownText {
 public:
  class LineIterator;

  std::size_t LineCount() const { return line_count_; }
  // The number of cells of the longest line (0 for no lines).
  int Width() const { return static_cast<int>(width_); }
  LineIterator begin() const;
  LineIterator end() const;

  // Room for `lines` lines of `cells` cells in all, so that neither array
  // grows while they are added.
  void Reserve(std::size_t lines, std::size_t cells);
  // Adds `cell` at the end of the line being made.
  void AddCell(ShownCell cell) { cells_.push_back(cell); }
  // Ends the line being made (of the cells added since the last line end).
  void EndLine();
  // Adds a line of `line` after the others.
  void AddLine(ShownLine line);

  bool operator==(const ShownText&) const = default;

 private:
  std::vector<ShownCell> cells_;
  std::vector<std::uint8_t> line_lengths_;
  std::size_t line_count_ = 0;
  std::size_t width_ = 0;
  std::size_t line_start_ = 0;  // where the line being made starts
};

// Steps through the lines of a text, giving the cells of each.
class ShownText::LineIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = ShownLine;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = ShownLine;

  LineIterator() = default;
  LineIterator(const ShownText& text, std::size_t lengths_at);

  ShownLine operator*() const;
  LineIterator& operator++();
  LineIterator operator++(int) {
    LineIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const LineIterator& other) const {
    return lengths_at_ == other.lengths_at_;
  }

 private:
  // Reads the length at `lengths_at_`, if any.
  void ReadLength();

  const ShownText* text_ = nullptr;
  std::size_t lengths_at_ = 0;  // where the line's length starts
  std::size_t next_at_ = 0;     // where the next line's length starts
  std::size_t cells_at_ = 0;    // where the line's cells start
  std::size_t length_ = 0;      // the line's cells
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
