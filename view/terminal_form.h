// SPDX-License-Identifier: MIT
// Showing a header on a UTF-8 terminal: each character as its code page 437
// glyph, in colour through SGR sequences or with the colours taken out.
// No byte of the header reaches the terminal as a control byte.
#ifndef QAV_VIEW_TERMINAL_FORM_H_
#define QAV_VIEW_TERMINAL_FORM_H_

#include <string>

#include "view/form_output.h"
#include "view/shown_text.h"
#include "view/text_colours.h"

namespace qav {

// The SGR sequence that resets every rendition.
inline constexpr std::string_view kSgrReset = "\x1b[0m";

enum class TerminalColours {
  kTrueColour,  // the palette's exact values: 38;2;R;G;B and 48;2;R;G;B
  kSixteen,     // the terminal's own 16 colours: 30-37, 90-97, 40-47, 100-107
};

struct TerminalStyle {
  TerminalColours colours = TerminalColours::kTrueColour;
  BlinkBit blink_bit = BlinkBit::kBlink;
};

// The self-contained SGR sequence ("ESC[0;...m") that selects `attribute`.
std::string TerminalSgr(TextAttribute attribute, const TerminalStyle& style);

// Writes `text` in colour: the colour of each run before it, the colour in
// force again at the start of every line, a reset and LF at the end of
// every line.
void WriteTerminalForm(const ShownText& text, const TerminalStyle& style,
                       FormOutput& output);
// The same, appended to `out`.
void AppendTerminalForm(const ShownText& text, const TerminalStyle& style,
                        std::string& out);

// Writes `text` with the colours taken out, each line ended by LF.
void WritePlainForm(const ShownText& text, FormOutput& output);
// The same, appended to `out`.
void AppendPlainForm(const ShownText& text, std::string& out);

}  // namespace qav

#endif  // QAV_VIEW_TERMINAL_FORM_H_
