// SPDX-License-Identifier: MIT
// The quoting by which the dry run's report and the warnings name the
// texts and paths of files, and a text as one word of a POSIX shell.
#ifndef QAV_APP_QUOTED_TEXT_H_
#define QAV_APP_QUOTED_TEXT_H_

#include <string>
#include <string_view>

namespace qav {

// `text` in double quotes, each byte as the code page 437 character it
// shows, control bytes too: a text of a file as the dry run names it.
std::string ShownQuoted(std::string_view text);

// `text` as one word of a POSIX shell: in single quotes, each quote in it
// written as '\''.
std::string ShellQuoted(std::string_view text);

}  // namespace qav

#endif  // QAV_APP_QUOTED_TEXT_H_
