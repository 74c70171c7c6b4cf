// The command line. The program takes no arguments: a lone `--help`,
// `--version` or `--check` is answered in place of a run, and any other
// command line is ignored, so that scripts passing arguments keep working.
#ifndef QAV_APP_ARGUMENTS_H_
#define QAV_APP_ARGUMENTS_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace qav {

// What a command line asks for.
enum class CommandRequest { kRun, kHelp, kVersion, kCheck };

// The request of the arguments after the program name: the lone option's
// request when they are exactly one known option, else `kRun`.
CommandRequest RequestFor(std::span<const std::string_view> arguments);

// The text `--help` prints: what the program does, where it reads, the exit
// statuses in one line and where the manual is.
std::string UsageText();

// The text `--version` prints.
std::string VersionText();

// Answers a lone `--help` or `--version` on standard output, touching no
// file and leaving the screen as it is, and gives the exit status 0; a lone
// `--check` runs the dry run and gives its status; gives nothing when the
// command line asks for a run.
std::optional<int> AnswerLoneOption(Host& host, int argc,
                                    const char* const* argv);

}  // namespace qav

#endif  // QAV_APP_ARGUMENTS_H_
