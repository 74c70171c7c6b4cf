// SPDX-License-Identifier: MIT
// The commands the command line asks for in place of a run (arguments.h):
// each answered by what carries it out, the dry run (check_run.h) and
// `--fix` (fix_files.h) among them.
#ifndef QAV_APP_COMMANDS_H_
#define QAV_APP_COMMANDS_H_

#include <optional>
#include <span>
#include <string_view>

#include "platform/host.h"

namespace qav {

// Answers a lone `--help` or `--version` on standard output, touching no
// file and leaving the screen as it is, and gives the exit status 0; a lone
// `--check` runs the dry run and gives its status; `--fix` fixes its files
// (`RunFix`) and gives its status; refuses a command line that `RefusalFor`
// refuses with its line and the usage on standard error, touching no file,
// and gives `kRefusedCommandLineStatus`; gives nothing when the command
// line asks for a run. `arguments` are those after the program name.
std::optional<int> AnswerLoneOption(
    Host& host, std::span<const std::string_view> arguments);

}  // namespace qav

#endif  // QAV_APP_COMMANDS_H_
