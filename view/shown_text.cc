// SPDX-License-Identifier: MIT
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

ShownText::LineIterator ShownText::begin() const {
  return LineIterator(*this, 0);
}

ShownText::LineIterator ShownText::end() const {
  return LineIterator(*this, line_lengths_.size());
}

void ShownText::Reserve(std::size_t lines, std::size_t cells) {
  cells_.reserve(cells);
  // A length of L cells takes 1 + floor(log2(L) / 7) bytes: no more than
  // 1 + L / 128.
  line_lengths_.reserve(lines + cells / 128);
}

void ShownText::EndLine() {
  std::size_t length = cells_.size() - line_start_;
  width_ = std::max(width_, length);
  while (length >= 0x80) {
    line_lengths_.push_back(static_cast<std::uint8_t>(length | 0x80));
    length >>= 7;
  }
  line_lengths_.push_back(static_cast<std::uint8_t>(length));
  line_start_ = cells_.size();
  ++line_count_;
}

void ShownText::AddLine(ShownLine line) {
  cells_.insert(cells_.end(), line.begin(), line.end());
  EndLine();
}

ShownText::LineIterator::LineIterator(const ShownText& text,
                                      std::size_t lengths_at)
    : text_(&text), lengths_at_(lengths_at) {
  ReadLength();
}

ShownLine ShownText::LineIterator::operator*() const {
  return ShownLine(text_->cells_).subspan(cells_at_, length_);
}

ShownText::LineIterator& ShownText::LineIterator::operator++() {
  cells_at_ += length_;
  lengths_at_ = next_at_;
  ReadLength();
  return *this;
}

void ShownText::LineIterator::ReadLength() {
  length_ = 0;
  next_at_ = lengths_at_;
  const std::vector<std::uint8_t>& lengths = text_->line_lengths_;
  for (int shift = 0; next_at_ < lengths.size(); shift += 7) {
    const std::uint8_t byte = lengths[next_at_++];
    length_ |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) break;
  }
}

ShownText ReadShownText(std::string_view bytes) {
  ShownText text;
  // Room for every line and cell at once: no array grows twice its need.
  const auto line_feeds =
      static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  text.Reserve(line_feeds + 1, bytes.size() - line_feeds);
  TextAttribute attribute = kDefaultAttribute;
  bool line_open = false;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    if (const std::size_t end = LineEndAt(rest); end != 0) {
      text.EndLine();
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
    text.AddCell(ShownCell{bytes[at], attribute});
    ++at;
  }
  if (line_open) text.EndLine();
  return text;
}

}  // namespace qav
