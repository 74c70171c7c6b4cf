// SPDX-License-Identifier: MIT
#include "app/commands.h"

#include "app/arguments.h"
#include "app/check_run.h"
#include "app/fix_files.h"
#include "app/program.h"

namespace qav {

std::optional<int> AnswerLoneOption(
    Host& host, std::span<const std::string_view> arguments) {
  switch (RequestFor(arguments)) {
    case CommandRequest::kHelp:
      return DeliverAnswer(host, UsageText(), 0);
    case CommandRequest::kVersion:
      return DeliverAnswer(host, VersionText(), 0);
    case CommandRequest::kCheck:
      return RunCheck(host);
    case CommandRequest::kFix:
      return RunFix(host, FixRequestOf(arguments));
    case CommandRequest::kRefuse:
      host.WriteStandardError(*RefusalFor(arguments) + UsageText());
      return kRefusedCommandLineStatus;
    case CommandRequest::kRun:
      break;
  }
  return std::nullopt;
}

}  // namespace qav
