// SPDX-License-Identifier: MIT
#include "header/header_changes.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "header/header_layout.h"

namespace qav {
namespace {

// The date field, which a plan tells apart from the others.
constexpr std::string_view kDateFieldName = "Updated";

struct FieldName {
  std::string_view LaidTexts::*text;
  std::string_view name;
  bool number;  // a number or the date, which a plan shows bare
};

// The name a plan gives each field and colour slot, in the order a header
// shows them; the reset code and the mark are fixed bytes, like the frame.
// clang-format off
constexpr FieldName kFieldNames[] = {
  // text                          name                       number
  {&LaidTexts::title1,             "title 1",                 false},
  {&LaidTexts::title2,             "title 2",                 false},
  {&LaidTexts::directory_number,   "Directory",               true},
  {&LaidTexts::description,        "description",             false},
  {&LaidTexts::file_count,         "Files",                   true},
  {&LaidTexts::byte_total,         "Bytes",                   true},
  {&LaidTexts::today,              kDateFieldName,            true},
  {&LaidTexts::frame,              "colour of the frame",     false},
  {&LaidTexts::ornament,           "colour of the ornaments", false},
  {&LaidTexts::title,              "colour of the titles",    false},
  {&LaidTexts::value,              "colour of the values",    false},
  {&LaidTexts::label,              "colour of the labels",    false},
};
// clang-format on

// The offset in the header file of column `column` (1-based) of `line`.
constexpr std::size_t OffsetOf(int line, int column) {
  std::size_t offset = 0;
  for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(line); ++i) {
    offset += static_cast<std::size_t>(kHeaderLineLengths[i]) + kLineEnd.size();
  }
  return offset + static_cast<std::size_t>(column - 1);
}

bool IsNamedField(std::string_view LaidTexts::*text) {
  for (const FieldName& field : kFieldNames) {
    if (field.text == text) return true;
  }
  return false;
}

// The file's bytes as a run writes them.
std::string Joined(const HeaderLines& lines) {
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) bytes += kLineEnd;
    bytes += lines[i];
  }
  return bytes;
}

// True when every byte outside the named fields is the same in both.
bool SameFixedBytes(std::string_view old_bytes, std::string_view new_bytes) {
  std::string masked_old(old_bytes);
  std::string masked_new(new_bytes);
  for (const LayoutEntry& entry : kHeaderLayout) {
    if (!IsNamedField(entry.text)) continue;
    const std::size_t offset = OffsetOf(entry.line, entry.start_column);
    const auto width = static_cast<std::size_t>(entry.width);
    masked_old.replace(offset, width, width, ' ');
    masked_new.replace(offset, width, width, ' ');
  }
  return masked_old == masked_new;
}

std::string WithoutFill(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// The change of `field` at the first of its places where the two differ.
bool FindChange(std::string_view old_bytes, std::string_view new_bytes,
                const FieldName& field, FieldChange& change) {
  for (const LayoutEntry& entry : kHeaderLayout) {
    if (entry.text != field.text) continue;
    const std::size_t offset = OffsetOf(entry.line, entry.start_column);
    const auto width = static_cast<std::size_t>(entry.width);
    const std::string_view old_text = old_bytes.substr(offset, width);
    const std::string_view new_text = new_bytes.substr(offset, width);
    if (old_text != new_text) {
      change = {field.name, WithoutFill(old_text), WithoutFill(new_text)};
      return true;
    }
  }
  return false;
}

HeaderChangeKind KindOf(const std::vector<FieldChange>& fields) {
  if (fields.empty()) return HeaderChangeKind::kUnchanged;
  if (fields.size() == 1 && fields.front().field == kDateFieldName) {
    return HeaderChangeKind::kOnlyDate;
  }
  return HeaderChangeKind::kChanged;
}

}  // namespace

bool IsNumberField(std::string_view field) {
  for (const FieldName& named : kFieldNames) {
    if (named.name == field) return named.number;
  }
  return false;
}

HeaderChanges CompareWithHeader(std::string_view old_bytes,
                                const HeaderLines& lines) {
  const std::string new_bytes = Joined(lines);
  HeaderChanges changes;
  if (old_bytes.size() != new_bytes.size() ||
      !SameFixedBytes(old_bytes, new_bytes)) {
    changes.kind = HeaderChangeKind::kOtherLayout;
    return changes;
  }
  for (const FieldName& field : kFieldNames) {
    FieldChange change;
    if (FindChange(old_bytes, new_bytes, field, change)) {
      changes.fields.push_back(std::move(change));
    }
  }
  changes.kind = KindOf(changes.fields);
  return changes;
}

}  // namespace qav
