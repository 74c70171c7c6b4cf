// SPDX-License-Identifier: MIT
// Any bytes through the viewer's reader and every one of its forms: none
// may crash or misbehave under the sanitizers, the terminal forms and the
// page carry no control byte but the viewer's own SGR sequences and line
// ends, and the ANSI form ends in 1Ah and a 128-byte record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "view/ansi_form.h"
#include "view/html_form.h"
#include "view/png_form.h"
#include "view/shown_text.h"
#include "view/terminal_form.h"

namespace {

// Aborts when `shown` holds a control byte other than LF and the ESC of an
// "ESC[0" sequence.
void CheckNoControlBytes(const std::string& shown) {
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto c = static_cast<unsigned char>(shown[i]);
    if (c == '\n' || (c >= 0x20 && c != 0x7F)) continue;
    if (c == 0x1B && shown.compare(i, 4, "\x1b[0;") == 0) continue;
    if (c == 0x1B && shown.compare(i, 4, "\x1b[0m") == 0) continue;
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const qav::ShownText text = qav::ReadShownText(bytes);
  for (const qav::BlinkBit blink_bit :
       {qav::BlinkBit::kBlink, qav::BlinkBit::kBrightBackground}) {
    std::string shown;
    qav::AppendPlainForm(text, shown);
    for (const qav::TerminalColours colours :
         {qav::TerminalColours::kTrueColour, qav::TerminalColours::kSixteen}) {
      qav::AppendTerminalForm(text, {colours, blink_bit}, shown);
    }
    const qav::HtmlSection section{bytes.substr(0, 40), &text};
    shown += qav::HtmlPage({&section, 1}, blink_bit);
    CheckNoControlBytes(shown);

    const std::string art =
        qav::AnsiForm(text, {"FUZZ", "20260101", blink_bit});
    if (art.size() < qav::kSauceRecordBytes + 1 ||
        art[art.size() - qav::kSauceRecordBytes - 1] != qav::kEndOfArt) {
      std::abort();
    }
    // Drawing is slow: only small texts are drawn.
    if (qav::PngFormAvailable() && size < 512 && text.Width() > 0 &&
        text.Width() < 200) {
      const std::string picture =
          qav::PngPicture(art, text.Width(), text.LineCount(),
                          {qav::CellWidth::kNine, blink_bit});
      if (!picture.starts_with("\x89PNG")) std::abort();
    }
  }
  return 0;
}
