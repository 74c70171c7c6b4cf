#include "view/shown_text.h"

#include <algorithm>
#include <optional>

namespace qav {
namespace {

// The number of bytes of the line end at the start of `rest`: 2 for CR LF,
// 1 for LF, else 0.
std::size_t LineEndAt(std::string_view rest) {
  if (rest.starts_with("\r\n")) return 2;
  if (rest.starts_with('\n')) return 1;
  return 0;
}

}  // namespace

ShownLine ShownText::Line(std::size_t index) const {
  const std::size_t start = index == 0 ? 0 : line_ends[index - 1];
  return ShownLine(cells).subspan(start, line_ends[index] - start);
}

void ShownText::AddLine(ShownLine line) {
  cells.insert(cells.end(), line.begin(), line.end());
  line_ends.push_back(cells.size());
}

int ShownText::Width() const {
  std::size_t widest = 0;
  for (std::size_t i = 0; i < LineCount(); ++i) {
    widest = std::max(widest, Line(i).size());
  }
  return static_cast<int>(widest);
}

ShownText ReadShownText(std::string_view bytes) {
  ShownText text;
  // Room for every line and cell at once: no array grows twice its need.
  const auto line_feeds =
      static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  text.line_ends.reserve(line_feeds + 1);
  text.cells.reserve(bytes.size() - line_feeds);
  TextAttribute attribute = kDefaultAttribute;
  bool line_open = false;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    if (const std::size_t end = LineEndAt(rest); end != 0) {
      text.line_ends.push_back(text.cells.size());
      line_open = false;
      at += end;
      continue;
    }
    line_open = true;
    if (const std::optional<TextAttribute> code = ColourCodeAt(rest)) {
      attribute = *code;
      at += kColourCodeBytes;
      continue;
    }
    text.cells.push_back(ShownCell{bytes[at], attribute});
    ++at;
  }
  if (line_open) text.line_ends.push_back(text.cells.size());
  return text;
}

}  // namespace qav
