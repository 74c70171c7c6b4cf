// SPDX-License-Identifier: MIT
#include "textio/console.h"

#include "failure/failure.h"
#include "textio/cp437.h"

namespace qav {
Console::Console(Host& host)
    : host_(host),
      redirected_(host.IsRedirected(StandardHandle::kOutput)),
      utf8_(host.TerminalTakesUtf8()) {}

void Console::ClearScreen() {
  host_.ClearTerminal();
  if (!redirected_) characters_on_line_ = 0;
}

void Console::AppendShown(char byte, std::string& out) const {
  if (utf8_) {
    AppendShownAsUtf8(byte, out);
  } else {
    // A terminal that cannot show the character set gets plain ASCII only.
    const auto b = static_cast<unsigned char>(byte);
    out += (b >= 0x20 && b < 0x7F) ? byte : '?';
  }
}

void Console::Write(std::string_view text) {
  std::string out;
  AppendText(text, out);
  host_.WriteStandardOutput(out);
}

void Console::AppendText(std::string_view text, std::string& out) {
  const long room = kScreenColumns - characters_on_line_;
  if (characters_on_line_ > 0 && static_cast<long>(text.size()) > room) {
    out += kLineEnd;
    characters_on_line_ = 0;
  }
  if (redirected_) {
    out += text;
    characters_on_line_ += static_cast<int>(text.size());  // at most 32767
  } else {
    for (char byte : text) {
      // The cursor waits past column 80 until a further byte needs a place.
      if (characters_on_line_ == kScreenColumns) {
        out += kLineEnd;
        characters_on_line_ = 0;
      }
      AppendShown(byte, out);
      ++characters_on_line_;
    }
  }
}

void Console::WriteLine(std::string_view text) { WriteLine({}, text); }

void Console::WriteLine(std::string_view lead, std::string_view text) {
  std::string out;
  AppendText(lead, out);
  AppendText(text, out);
  out += kLineEnd;
  characters_on_line_ = 0;
  host_.WriteStandardOutput(out);
}

}  // namespace qav
