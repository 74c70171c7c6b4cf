// SPDX-License-Identifier: MIT
// The commands the warnings give to mend a file: `qav40 --fix` with the
// file's host path, written for the shell of the host the program runs on,
// so that a user pastes it as it stands.
#ifndef QAV_APP_FIX_COMMAND_H_
#define QAV_APP_FIX_COMMAND_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace qav {

// `path` as one word of `shell` that names it byte for byte: for sh in
// single quotes, a quote in it as '\'', and a path with bytes that are no
// printable text as the output of printf with those bytes in octal; for
// cmd.exe and PowerShell in double quotes. A relative path that begins
// with "-" gets "./" or ".\" before it, so that it reads as no option.
// Nothing for a path that the shell cannot be given so: on Windows one
// that holds a control byte, a character either shell reads inside double
// quotes (", %, !, $, `, or a curly double quote) or that ends in a
// backslash; for sh one that ends in LF.
std::optional<std::string> ShellWordOf(CommandShell shell,
                                       std::string_view path);

// What fixes the file at host path `path`: the command "qav40 --fix PATH"
// (`options` between, such as "--windows-1252"), or, where no word of the
// shell names the path, words that say so and show it.
std::string FixAdvice(CommandShell shell, std::string_view options,
                      std::string_view path);

}  // namespace qav

#endif  // QAV_APP_FIX_COMMAND_H_
