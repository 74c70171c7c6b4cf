#include "header/header_compose.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "header/field_overlay.h"
#include "header/number_fields.h"

namespace qav {
namespace {

constexpr int kTitle1Width = 34;
constexpr int kTitle2Width = 14;
constexpr int kDescriptionWidth = 36;
constexpr int kDateWidth = 10;
constexpr int kCodeWidth = 4;
constexpr int kMarkWidth = 3;

// What the value fields show, gathered before any is laid.
struct FieldTexts {
  std::string_view title1;
  std::string_view title2;
  std::string_view directory_number;
  std::string_view description;
  std::string_view file_count;
  std::string_view byte_total;
  std::string_view today;
};

struct ValueField {
  int line;
  int start_column;
  int width;
  bool blanked_first;  // filled with blanks over its width before the text
  std::string_view FieldTexts::*text;
};

// clang-format off
constexpr ValueField kValueFields[] = {
  // line  start  width                  blanked  text
  {2,      27,    kTitle1Width,          false,   &FieldTexts::title1},
  {2,      63,    kTitle2Width,          false,   &FieldTexts::title2},
  {4,      37,    kDirectoryNumberWidth, false,   &FieldTexts::directory_number},
  {4,      45,    kDescriptionWidth,     false,   &FieldTexts::description},
  {6,      37,    kFileCountWidth,       true,    &FieldTexts::file_count},
  {6,      63,    kByteTotalWidth,       true,    &FieldTexts::byte_total},
  {6,      95,    kDateWidth,            true,    &FieldTexts::today},
};
// clang-format on

// The codes the slots take: the five configured ones and the two fixed ones.
struct ColourCodes {
  std::string_view frame;
  std::string_view ornament;
  std::string_view title;
  std::string_view value;
  std::string_view label;
  std::string_view reset;
  std::string_view mark;
};

struct ColourSlot {
  std::string_view ColourCodes::*code;
  int line;
  int start_column;
  int width;
};

// Every slot lies on template blanks, and all but the first (line 1) and the
// last (line 7, after the corner) follow a template blank, so one blank
// stays visible before every coloured run.
// clang-format off
constexpr ColourSlot kColourSlots[] = {
  // code                   line  start  width
  {&ColourCodes::frame,     1,      1,   kCodeWidth},
  {&ColourCodes::frame,     2,     17,   kCodeWidth},
  {&ColourCodes::frame,     2,     78,   kCodeWidth},
  {&ColourCodes::frame,     2,     98,   kCodeWidth},
  {&ColourCodes::frame,     3,     17,   kCodeWidth},
  {&ColourCodes::frame,     3,     90,   kCodeWidth},
  {&ColourCodes::frame,     4,     17,   kCodeWidth},
  {&ColourCodes::frame,     4,     82,   kCodeWidth},
  {&ColourCodes::frame,     4,    102,   kCodeWidth},
  {&ColourCodes::frame,     5,     17,   kCodeWidth},
  {&ColourCodes::frame,     5,     90,   kCodeWidth},
  {&ColourCodes::frame,     6,     17,   kCodeWidth},
  {&ColourCodes::frame,     6,     43,   kCodeWidth},
  {&ColourCodes::frame,     6,     73,   kCodeWidth},
  {&ColourCodes::frame,     6,    106,   kCodeWidth},
  {&ColourCodes::frame,     6,    126,   kCodeWidth},
  {&ColourCodes::reset,     7,     79,   kCodeWidth},
  {&ColourCodes::ornament,  2,      3,   kCodeWidth},
  {&ColourCodes::ornament,  2,     84,   kCodeWidth},
  {&ColourCodes::ornament,  3,      3,   kCodeWidth},
  {&ColourCodes::ornament,  3,     76,   kCodeWidth},
  {&ColourCodes::ornament,  4,      3,   kCodeWidth},
  {&ColourCodes::ornament,  4,     88,   kCodeWidth},
  {&ColourCodes::ornament,  5,      3,   kCodeWidth},
  {&ColourCodes::ornament,  5,     76,   kCodeWidth},
  {&ColourCodes::ornament,  6,      3,   kCodeWidth},
  {&ColourCodes::ornament,  6,    112,   kCodeWidth},
  {&ColourCodes::mark,      5,     85,   kMarkWidth},
  {&ColourCodes::label,     4,     23,   kCodeWidth},
  {&ColourCodes::label,     6,     23,   kCodeWidth},
  {&ColourCodes::label,     6,     49,   kCodeWidth},
  {&ColourCodes::label,     6,     79,   kCodeWidth},
  {&ColourCodes::title,     2,     23,   kCodeWidth},
  {&ColourCodes::value,     4,     41,   kCodeWidth},
  {&ColourCodes::value,     6,     33,   kCodeWidth},
  {&ColourCodes::value,     6,     59,   kCodeWidth},
  {&ColourCodes::value,     6,     91,   kCodeWidth},
};
// clang-format on

std::string& Line(HeaderLines& lines, int line) {
  return lines[static_cast<std::size_t>(line - 1)];
}

void LayValueFields(const FieldTexts& texts, HeaderLines& lines) {
  for (const ValueField& field : kValueFields) {
    std::string& line = Line(lines, field.line);
    if (field.blanked_first) {
      const std::string blanks(static_cast<std::size_t>(field.width), ' ');
      OverlayField(line, field.start_column, field.width, blanks);
    }
    OverlayField(line, field.start_column, field.width, texts.*field.text);
  }
}

// A code shorter than its slot replaces only as many bytes as it has.
void LayColourCodes(const ColourCodes& codes, HeaderLines& lines) {
  for (const ColourSlot& slot : kColourSlots) {
    OverlayField(Line(lines, slot.line), slot.start_column, slot.width,
                 codes.*slot.code);
  }
}

}  // namespace

HeaderLines ComposeHeader(const HeaderConfig& config, int directory,
                          const ListingTotals& totals,
                          std::string_view today_text) {
  const DirectoryText& entry =
      config.directories[static_cast<std::size_t>(directory - 1)];
  const std::string file_count = FileCountField(totals.file_count);
  const std::string byte_total = ByteTotalField(totals.byte_total);
  const FieldTexts texts = {config.title_text1, config.title_text2,
                            entry.number_text,  entry.description,
                            file_count,         byte_total,
                            today_text};
  const ColourCodes codes = {config.frame_colour, config.ornament_colour,
                             config.title_colour, config.value_colour,
                             config.label_colour, kResetColourCode,
                             kOrnamentMark};
  HeaderLines lines = HeaderTemplate();
  LayValueFields(texts, lines);
  LayColourCodes(codes, lines);
  return lines;
}

}  // namespace qav
