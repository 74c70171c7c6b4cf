// SPDX-License-Identifier: MIT
// What the viewer was asked for on its command line.
#ifndef QAV_VIEW_VIEW_REQUEST_H_
#define QAV_VIEW_VIEW_REQUEST_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "view/png_form.h"
#include "view/terminal_form.h"
#include "view/text_colours.h"

namespace qav {

enum class ViewForm {
  kByOutput,  // the terminal form on a terminal, else the plain form
  kTerminal,
  kPlain,
  kAnsi,
  kHtml,
  kPng,
};

struct ViewRequest {
  bool help = false;
  bool version = false;
  ViewForm form = ViewForm::kByOutput;
  TerminalColours colours = TerminalColours::kTrueColour;
  BlinkBit blink_bit = BlinkBit::kBlink;
  CellWidth cell_width = CellWidth::kEight;
  int scale = kLeastScale;
  std::string png_name;  // with kPng
  std::vector<std::string_view> files;
};

// Reads the arguments after the program name. Raises a viewer failure for
// an unknown option, a missing or bad option value, two forms at once, no
// file (unless --help or --version), or --png with other than one file.
ViewRequest ReadViewRequest(std::span<const std::string_view> arguments);

// The --help text; `--png` is marked as not in this build unless
// `draws_pictures`.
std::string ViewUsage(bool draws_pictures);

}  // namespace qav

#endif  // QAV_VIEW_VIEW_REQUEST_H_
