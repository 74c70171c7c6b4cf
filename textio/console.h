// SPDX-License-Identifier: MIT
// The console: an 80-column text screen with a cursor, or, when standard
// output is redirected, the bytes of every console text sent there
// unchanged with CR LF line ends.
#ifndef QAV_TEXTIO_CONSOLE_H_
#define QAV_TEXTIO_CONSOLE_H_

#include <string>
#include <string_view>

#include "platform/host.h"

namespace qav {

inline constexpr int kScreenColumns = 80;

class Console final {
 public:
  // Fixes from the host whether standard output is redirected.
  explicit Console(Host& host);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Blanks the screen and homes the cursor, also when standard output is
  // redirected; then nothing is written to standard output.
  void ClearScreen();

  // Writes `text` at the cursor. A text longer than the rest of the line
  // starts on the next line, unless the cursor is at column 1.
  void Write(std::string_view text);

  // `Write`, then a line end.
  void WriteLine(std::string_view text);

  // `Write` of `lead`, then `WriteLine` of `text`, handed to
  // the output at once: the screen line comes out in one write.
  void WriteLine(std::string_view lead, std::string_view text);

 private:
  // Appends to `out` what showing `text` at the cursor writes.
  void AppendText(std::string_view text, std::string& out);
  void AppendShown(char byte, std::string& out) const;

  Host& host_;
  bool redirected_;
  bool utf8_;
  int characters_on_line_ = 0;
};

}  // namespace qav

#endif  // QAV_TEXTIO_CONSOLE_H_
