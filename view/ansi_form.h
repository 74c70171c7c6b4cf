// SPDX-License-Identifier: MIT
// The classic ANSI-art form of a header, for other display software: code
// page 437 bytes, one self-contained SGR sequence at each change of colour,
// CR LF line ends, and a SAUCE record that tells the width, the line count
// and how to read the blink bit.
#ifndef QAV_VIEW_ANSI_FORM_H_
#define QAV_VIEW_ANSI_FORM_H_

#include <string>
#include <string_view>

#include "view/form_output.h"
#include "view/shown_text.h"
#include "view/text_colours.h"

namespace qav {

// The SAUCE record and the byte that ends the art before it.
inline constexpr int kSauceRecordBytes = 128;
inline constexpr char kEndOfArt = '\x1A';

struct AnsiFormOptions {
  std::string_view title;  // the record's title: the first 35 bytes show,
                           // their control bytes as in the art
  std::string_view date;   // the record's date, "CCYYMMDD"
  BlinkBit blink_bit = BlinkBit::kBlink;  // kBrightBackground sets iCE
};

// "ESC[0;" then "1;" for a bright foreground, "5;" for the high bit, then
// "3F;4Bm" with the foreground and background in ANSI order. No more than
// 12 bytes follow "ESC[".
std::string AnsiArtSgr(TextAttribute attribute);

// The byte that stands for `byte` in the art: the byte itself, except the
// control bytes 00 to 1F, which display software would act on: 00 (shown
// blank) becomes a blank and the others become FE (a small square).
char AnsiArtByte(char byte);

// Writes the whole form: the art, a reset when any colour was set, 1Ah and
// the SAUCE record, whose width is the widest line's and whose file size
// counts the art before the 1Ah.
void WriteAnsiForm(const ShownText& text, const AnsiFormOptions& options,
                   FormOutput& output);
// The same, as one string.
std::string AnsiForm(const ShownText& text, const AnsiFormOptions& options);

}  // namespace qav

#endif  // QAV_VIEW_ANSI_FORM_H_
