// SPDX-License-Identifier: MIT
// The command line. The program takes no arguments: a lone `--help`,
// `--version` or `--check` is answered in place of a run (and a lone `-h`,
// `-?`, `/?` or `-help` as `--help`), and `--fix FILE...` (with
// `--windows-1252` among its options) fixes the files named in place of a
// run; an argument that begins with "--" and is none of these (a mistyped
// option), one of the lone options with any other argument, `--fix` with no
// file, `--windows-1252` without `--fix`, and `-check` or `-version` are
// refused before anything is read, so that no option meant for something
// else turns into a run; any other command line is ignored, so that scripts
// passing switches of another form keep working.
#ifndef QAV_APP_ARGUMENTS_H_
#define QAV_APP_ARGUMENTS_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/fix_files.h"
#include "platform/host.h"
#include "platform/host_names.h"

namespace qav {

// What a command line asks for.
enum class CommandRequest { kRun, kHelp, kVersion, kCheck, kFix, kRefuse };

// The request of the arguments after the program name: `kRefuse` when
// `RefusalFor` refuses them, else `kFix` when `--fix` is among their
// options, else the lone option's request when they are exactly one option
// or form of `--help`, else `kRun`.
CommandRequest RequestFor(std::span<const std::string_view> arguments);

// The line that says why the arguments after the program name are refused,
// or nothing when they are not: an unknown option (see `UnknownOption`),
// a lone option given with any other argument, `--fix` with no file, an
// option of `--fix` without it, or an option written with one dash
// (`-check`: "did you mean --check?").
std::optional<std::string> RefusalFor(
    std::span<const std::string_view> arguments);

// The first argument that begins with "--" and is not one of the program's
// options, matched exactly ("--chek", "--HELP", "--help=", "--"). In a
// command line of `--fix`, a "--" ends its options: every argument after it
// is a file.
std::optional<std::string_view> UnknownOption(
    std::span<const std::string_view> arguments);

// The status of a refused command line, apart from every failure number.
inline constexpr int kRefusedCommandLineStatus = 2;

// The files and options of a command line of `--fix`: every argument that
// is no option, and every one after "--". REQUIRES: `RequestFor` gives
// `kFix` for `arguments`.
FixRequest FixRequestOf(std::span<const std::string_view> arguments);

// How the host takes the names the program is given: host paths as given,
// of files to read whole, for `--fix` (the names on its command line);
// else as the configuration's names.
NameRules NameRulesFor(std::span<const std::string_view> arguments);

// The text `--help` prints: what the program does, where it reads, the exit
// statuses in one line and where the manual is.
std::string UsageText();

// The text `--version` prints.
std::string VersionText();

}  // namespace qav

#endif  // QAV_APP_ARGUMENTS_H_
