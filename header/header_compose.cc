// SPDX-License-Identifier: MIT
#include "header/header_compose.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "failure/failure.h"
#include "header/header_layout.h"

namespace qav {
namespace {

std::string& Line(HeaderLines& lines, int line) {
  return lines[static_cast<std::size_t>(line - 1)];
}

void LayTexts(const LaidTexts& texts, HeaderLines& lines) {
  for (const LayoutEntry& entry : kHeaderLayout) {
    std::string& line = Line(lines, entry.line);
    OverlayField(line, entry.start_column, entry.width, texts.*entry.text);
  }
}

}  // namespace

HeaderLines ComposeHeader(const HeaderConfig& config, int directory,
                          const DirectoryPlan& plan,
                          std::string_view today_text) {
  const DirectoryText& entry =
      config.directories[static_cast<std::size_t>(directory - 1)];
  const LaidTexts texts = {
      config.title_text1,  config.title_text2,    entry.number_text,
      entry.description,   plan.file_count_field, plan.byte_total_field.text,
      today_text,          config.frame_colour,   config.ornament_colour,
      config.title_colour, config.value_colour,   config.label_colour,
      kResetColourCode,    kOrnamentMark};
  HeaderLines lines = HeaderTemplate();
  LayTexts(texts, lines);
  return lines;
}

void WriteHeader(LineFiles& files, Console& console, const HeaderConfig& config,
                 int directory, const HeaderLines& lines) {
  const std::string name = HeaderFileName(config, directory);
  files.OpenOutput(kOutputFileNumber, name, kHeaderRole);
  console.WriteLine(kCreatingLine, name);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    files.WriteLine(kOutputFileNumber, lines[i]);
  }
  files.WriteText(kOutputFileNumber, lines.back());
  files.CloseFile(kOutputFileNumber);
}

}  // namespace qav
