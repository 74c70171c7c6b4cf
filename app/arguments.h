// SPDX-License-Identifier: MIT
// The command line. The program takes no arguments: a lone `--help`,
// `--version` or `--check` is answered in place of a run (and a lone `-h`,
// `-?`, `/?` or `-help` as `--help`); an argument that begins with "--" and
// is none of these (a mistyped option), one of these with any other
// argument, and `-check` or `-version` are refused before anything is read,
// so that no option meant for something else turns into a run; any other
// command line is ignored, so that scripts passing switches of another form
// keep working.
#ifndef QAV_APP_ARGUMENTS_H_
#define QAV_APP_ARGUMENTS_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace qav {

// What a command line asks for.
enum class CommandRequest { kRun, kHelp, kVersion, kCheck, kRefuse };

// The request of the arguments after the program name: `kRefuse` when
// `RefusalFor` refuses them, else the lone option's request when they are
// exactly one option or form of `--help`, else `kRun`.
CommandRequest RequestFor(std::span<const std::string_view> arguments);

// The line that says why the arguments after the program name are refused,
// or nothing when they are not: an unknown option (see `UnknownOption`),
// an option given with any other argument, or an option written with one
// dash (`-check`: "did you mean --check?").
std::optional<std::string> RefusalFor(
    std::span<const std::string_view> arguments);

// The first argument that begins with "--" and is not one of the program's
// options, matched exactly ("--chek", "--HELP", "--help=", "--").
std::optional<std::string_view> UnknownOption(
    std::span<const std::string_view> arguments);

// The status of a refused command line, apart from every failure number.
inline constexpr int kRefusedCommandLineStatus = 2;

// The text `--help` prints: what the program does, where it reads, the exit
// statuses in one line and where the manual is.
std::string UsageText();

// The text `--version` prints.
std::string VersionText();

// Answers a lone `--help` or `--version` on standard output, touching no
// file and leaving the screen as it is, and gives the exit status 0; a lone
// `--check` runs the dry run and gives its status; refuses a command line
// that `RefusalFor` refuses with its line and the usage on standard error,
// touching no file, and gives `kRefusedCommandLineStatus`; gives
// nothing when the command line asks for a run.
std::optional<int> AnswerLoneOption(Host& host, int argc,
                                    const char* const* argv);

}  // namespace qav

#endif  // QAV_APP_ARGUMENTS_H_
