// SPDX-License-Identifier: MIT
#include "view/terminal_form.h"

#include <optional>

#include "textio/cp437.h"

namespace qav {
namespace {

void AppendRgb(std::string_view selector, Rgb rgb, std::string& out) {
  out += selector;
  for (const std::uint8_t part : {rgb.red, rgb.green, rgb.blue}) {
    out += ';';
    out += std::to_string(part);
  }
}

// SGR numbers of the 16 colours: `normal` + ANSI number for 0 to 7,
// `bright` + ANSI number for 8 to 15.
int SixteenColourNumber(int palette_index, int normal, int bright) {
  const int base = palette_index < 8 ? normal : bright;
  return base + AnsiColourNumber(palette_index & 7);
}

}  // namespace

std::string TerminalSgr(TextAttribute attribute, const TerminalStyle& style) {
  const CellColours colours = ColoursOf(attribute, style.blink_bit);
  std::string sgr = "\x1b[0;";
  if (colours.blink) sgr += "5;";
  if (style.colours == TerminalColours::kTrueColour) {
    AppendRgb("38;2", kVgaPalette[static_cast<std::size_t>(colours.foreground)],
              sgr);
    sgr += ';';
    AppendRgb("48;2", kVgaPalette[static_cast<std::size_t>(colours.background)],
              sgr);
  } else {
    sgr += std::to_string(SixteenColourNumber(colours.foreground, 30, 90));
    sgr += ';';
    sgr += std::to_string(SixteenColourNumber(colours.background, 40, 100));
  }
  sgr += 'm';
  return sgr;
}

void WriteTerminalForm(const ShownText& text, const TerminalStyle& style,
                       FormOutput& output) {
  std::string& out = output.bytes();
  for (const ShownLine line : text) {
    std::optional<TextAttribute> in_force;
    for (const ShownCell& cell : line) {
      if (cell.attribute != in_force) {
        out += TerminalSgr(cell.attribute, style);
        in_force = cell.attribute;
      }
      AppendShownAsUtf8(cell.byte, out);
      output.Pass();
    }
    // Reset before the line end, so that no colour fills the rest of the
    // terminal line or is left behind when the output stops.
    if (in_force) out += kSgrReset;
    out += '\n';
    output.Pass();
  }
  output.Finish();
}

void AppendTerminalForm(const ShownText& text, const TerminalStyle& style,
                        std::string& out) {
  FormOutput output;
  output.bytes() = std::move(out);
  WriteTerminalForm(text, style, output);
  out = output.TakeAll();
}

void WritePlainForm(const ShownText& text, FormOutput& output) {
  std::string& out = output.bytes();
  for (const ShownLine line : text) {
    for (const ShownCell& cell : line) {
      AppendShownAsUtf8(cell.byte, out);
      output.Pass();
    }
    out += '\n';
    output.Pass();
  }
  output.Finish();
}

void AppendPlainForm(const ShownText& text, std::string& out) {
  FormOutput output;
  output.bytes() = std::move(out);
  WritePlainForm(text, output);
  out = output.TakeAll();
}

}  // namespace qav
