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

int ShownText::Width() const {
  std::size_t widest = 0;
  for (const ShownLine& line : lines) widest = std::max(widest, line.size());
  return static_cast<int>(widest);
}

ShownText ReadShownText(std::string_view bytes) {
  ShownText text;
  TextAttribute attribute = kDefaultAttribute;
  ShownLine line;
  bool line_open = false;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    if (const std::size_t end = LineEndAt(rest); end != 0) {
      text.lines.push_back(std::move(line));
      line.clear();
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
    line.push_back(ShownCell{bytes[at], attribute});
    ++at;
  }
  if (line_open) text.lines.push_back(std::move(line));
  return text;
}

}  // namespace qav
