// SPDX-License-Identifier: MIT
#include "view/html_form.h"

#include <optional>
#include <vector>

#include "textio/cp437.h"
#include "view/shown_name.h"

namespace qav {
namespace {

// Every line is a block of one fixed height that clips what reaches past
// it, so backgrounds and the box and block glyphs (drawn a little taller
// than the line in most fonts) join the lines above and below.
constexpr std::string_view kPageStyle =
    "body{margin:0;padding:16px;background:#000;color:#AAAAAA;"
    "font-family:sans-serif}\n"
    "h2{font-size:14px;font-weight:normal;margin:0 0 8px}\n"
    "section{margin:0 0 24px}\n"
    ".hed{font-family:\"DejaVu Sans Mono\",\"Noto Sans Mono\","
    "\"Liberation Mono\",Consolas,monospace;font-size:16px}\n"
    ".hed div{height:18px;line-height:18px;overflow:hidden;"
    "white-space:pre}\n"
    "@keyframes blink{50%{color:transparent}}\n"
    ".k{animation:blink 1.07s step-end infinite}\n";

void AppendEscaped(std::string_view text, std::string& out) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

// A name as page text (`ShownName`), escaped, so no byte of a name can
// break the page.
void AppendName(std::string_view name, std::string& out) {
  AppendEscaped(ShownName(name), out);
}

void AppendPaletteClasses(std::string& out) {
  for (int i = 0; i < 16; ++i) {
    const std::string hex = HexColour(kVgaPalette[static_cast<std::size_t>(i)]);
    out += ".f" + std::to_string(i) + "{color:#" + hex + "}";
    out += ".b" + std::to_string(i) + "{background:#" + hex + "}\n";
  }
}

void AppendCell(char byte, std::string& out) {
  std::string shown;
  AppendShownAsUtf8(byte, shown);
  AppendEscaped(shown, out);
}

void WriteLine(ShownLine line, BlinkBit blink_bit, FormOutput& output) {
  std::string& out = output.bytes();
  out += "<div>";
  std::optional<TextAttribute> in_force;
  for (const ShownCell& cell : line) {
    if (cell.attribute != in_force) {
      if (in_force) out += "</span>";
      out += "<span class=\"" + HtmlClasses(cell.attribute, blink_bit) + "\">";
      in_force = cell.attribute;
    }
    AppendCell(cell.byte, out);
    output.Pass();
  }
  if (in_force) out += "</span>";
  out += "</div>\n";
  output.Pass();
}

}  // namespace

std::string HtmlClasses(TextAttribute attribute, BlinkBit blink_bit) {
  const CellColours colours = ColoursOf(attribute, blink_bit);
  std::string classes = "f" + std::to_string(colours.foreground) + " b" +
                        std::to_string(colours.background);
  if (colours.blink) classes += " k";
  return classes;
}

void WriteHtmlHead(std::span<const std::string_view> names,
                   FormOutput& output) {
  std::string& page = output.bytes();
  page +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta "
      "charset=\"utf-8\">\n<title>";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) page += ", ";
    AppendName(names[i], page);
    output.Pass();
  }
  page += "</title>\n<style>\n";
  page += kPageStyle;
  AppendPaletteClasses(page);
  page += "</style>\n</head>\n<body>\n";
  output.Pass();
}

void WriteHtmlSection(const HtmlSection& section, BlinkBit blink_bit,
                      FormOutput& output) {
  std::string& out = output.bytes();
  out += "<section>\n<h2>";
  AppendName(section.name, out);
  out += "</h2>\n<div class=\"hed\">\n";
  for (const ShownLine line : *section.text) {
    WriteLine(line, blink_bit, output);
  }
  out += "</div>\n</section>\n";
  output.Pass();
}

void WriteHtmlEnd(FormOutput& output) {
  output.bytes() += "</body>\n</html>\n";
  output.Finish();
}

std::string HtmlPage(std::span<const HtmlSection> sections,
                     BlinkBit blink_bit) {
  std::vector<std::string_view> names;
  for (const HtmlSection& section : sections) names.push_back(section.name);
  FormOutput output;
  WriteHtmlHead(names, output);
  for (const HtmlSection& section : sections) {
    WriteHtmlSection(section, blink_bit, output);
  }
  WriteHtmlEnd(output);
  return output.TakeAll();
}

}  // namespace qav
