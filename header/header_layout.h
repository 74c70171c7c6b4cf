// SPDX-License-Identifier: MIT
// Where the header's fields and colour slots lie: one table, line by line
// and left to right, that composing a header lays its texts by and that
// reading an old header takes them back by.
#ifndef QAV_HEADER_HEADER_LAYOUT_H_
#define QAV_HEADER_HEADER_LAYOUT_H_

#include <cstddef>
#include <string_view>

#include "header/header_template.h"
#include "header/text_fields.h"

namespace qav {

inline constexpr int kDateWidth = 10;
inline constexpr int kCodeWidth = 4;
inline constexpr int kMarkWidth = 3;

// What the layout lays: the texts of the value fields, the five configured
// colour codes and the two fixed codes.
struct LaidTexts {
  std::string_view title1;
  std::string_view title2;
  std::string_view directory_number;
  std::string_view description;
  std::string_view file_count;
  std::string_view byte_total;
  std::string_view today;
  std::string_view frame;
  std::string_view ornament;
  std::string_view title;
  std::string_view value;
  std::string_view label;
  std::string_view reset;
  std::string_view mark;
};

struct LayoutEntry {
  int line;
  int start_column;
  int width;
  std::string_view LaidTexts::*text;
};

// Every value field and colour slot of the header, line by line and left to
// right, to be checked against the drawing of the box. Each lies on template
// blanks, so laying its text over a fresh template is all a field needs;
// every colour slot but the first (line 1) and the last (line 7, after the
// corner) follows a template blank, so one blank stays visible before every
// coloured run. A code shorter than its slot replaces only as
// many bytes as it has.
// clang-format off
inline constexpr LayoutEntry kHeaderLayout[] = {
  // line  start  width                  text
  {1,        1,   kCodeWidth,            &LaidTexts::frame},

  {2,        3,   kCodeWidth,            &LaidTexts::ornament},
  {2,       17,   kCodeWidth,            &LaidTexts::frame},
  {2,       23,   kCodeWidth,            &LaidTexts::title},
  {2,       27,   kTitle1Width,          &LaidTexts::title1},
  {2,       63,   kTitle2Width,          &LaidTexts::title2},
  {2,       78,   kCodeWidth,            &LaidTexts::frame},
  {2,       84,   kCodeWidth,            &LaidTexts::ornament},
  {2,       98,   kCodeWidth,            &LaidTexts::frame},

  {3,        3,   kCodeWidth,            &LaidTexts::ornament},
  {3,       17,   kCodeWidth,            &LaidTexts::frame},
  {3,       76,   kCodeWidth,            &LaidTexts::ornament},
  {3,       90,   kCodeWidth,            &LaidTexts::frame},

  {4,        3,   kCodeWidth,            &LaidTexts::ornament},
  {4,       17,   kCodeWidth,            &LaidTexts::frame},
  {4,       23,   kCodeWidth,            &LaidTexts::label},
  {4,       37,   kDirectoryNumberWidth, &LaidTexts::directory_number},
  {4,       41,   kCodeWidth,            &LaidTexts::value},
  {4,       45,   kDescriptionWidth,     &LaidTexts::description},
  {4,       82,   kCodeWidth,            &LaidTexts::frame},
  {4,       88,   kCodeWidth,            &LaidTexts::ornament},
  {4,      102,   kCodeWidth,            &LaidTexts::frame},

  {5,        3,   kCodeWidth,            &LaidTexts::ornament},
  {5,       17,   kCodeWidth,            &LaidTexts::frame},
  {5,       76,   kCodeWidth,            &LaidTexts::ornament},
  {5,       85,   kMarkWidth,            &LaidTexts::mark},
  {5,       90,   kCodeWidth,            &LaidTexts::frame},

  {6,        3,   kCodeWidth,            &LaidTexts::ornament},
  {6,       17,   kCodeWidth,            &LaidTexts::frame},
  {6,       23,   kCodeWidth,            &LaidTexts::label},
  {6,       33,   kCodeWidth,            &LaidTexts::value},
  {6,       37,   kFileCountWidth,       &LaidTexts::file_count},
  {6,       43,   kCodeWidth,            &LaidTexts::frame},
  {6,       49,   kCodeWidth,            &LaidTexts::label},
  {6,       59,   kCodeWidth,            &LaidTexts::value},
  {6,       63,   kByteTotalWidth,       &LaidTexts::byte_total},
  {6,       73,   kCodeWidth,            &LaidTexts::frame},
  {6,       79,   kCodeWidth,            &LaidTexts::label},
  {6,       91,   kCodeWidth,            &LaidTexts::value},
  {6,       95,   kDateWidth,            &LaidTexts::today},
  {6,      106,   kCodeWidth,            &LaidTexts::frame},
  {6,      112,   kCodeWidth,            &LaidTexts::ornament},
  {6,      126,   kCodeWidth,            &LaidTexts::frame},

  {7,       79,   kCodeWidth,            &LaidTexts::reset},
};
// clang-format on

// True when the entries run line by line and left to right, none overlaps
// the next, and each ends within its template line.
constexpr bool InLayoutOrder() {
  int line = 0;
  int next_column = 1;
  for (const LayoutEntry& entry : kHeaderLayout) {
    if (entry.line != line) {
      if (entry.line < line) return false;
      line = entry.line;
      next_column = 1;
    }
    if (entry.start_column < next_column || entry.width < 1) return false;
    next_column = entry.start_column + entry.width;
    if (next_column - 1 >
        kHeaderLineLengths[static_cast<std::size_t>(line - 1)]) {
      return false;
    }
  }
  return true;
}
static_assert(InLayoutOrder(), "layout entries in line-then-column order");

}  // namespace qav

#endif  // QAV_HEADER_HEADER_LAYOUT_H_
