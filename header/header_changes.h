// SPDX-License-Identifier: MIT
// What rewriting a header changes: the bytes of the header file as it is,
// read back by the layout's fixed places, against the lines a run would
// write, field by field.
#ifndef QAV_HEADER_HEADER_CHANGES_H_
#define QAV_HEADER_HEADER_CHANGES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "header/header_compose.h"

namespace qav {

enum class HeaderChangeKind {
  kUnchanged,    // the same bytes
  kOnlyDate,     // only the Updated field differs
  kChanged,      // other fields differ
  kOtherLayout,  // not a header of this layout: replaced whole
};

// One field that differs, its texts as the header shows them: blanks that
// fill the field taken off.
struct FieldChange {
  std::string_view field;  // "Files", "title 1", "colour of the frame", ...
  std::string old_text;
  std::string new_text;

  bool operator==(const FieldChange&) const = default;
};

struct HeaderChanges {
  HeaderChangeKind kind = HeaderChangeKind::kUnchanged;
  // The fields that differ, each once, in the order the header shows them.
  std::vector<FieldChange> fields;
};

// True for the fields a header shows a number or the date in: a plan shows
// their texts bare, and the others' in quotes.
bool IsNumberField(std::string_view field);

// How `old_bytes`, a header file's contents, differ from `lines`. A file
// whose length or whose bytes outside the fields and colour slots are not
// those of `lines` is of another layout.
HeaderChanges CompareWithHeader(std::string_view old_bytes,
                                const HeaderLines& lines);

}  // namespace qav

#endif  // QAV_HEADER_HEADER_CHANGES_H_
