// SPDX-License-Identifier: MIT
// Running the built qav40 as a user would: in a folder of its own, with its
// standard handles redirected, or on a pseudo-terminal with keys to type.
#ifndef QAV_TESTS_SUPPORT_RUN_PROGRAM_H_
#define QAV_TESTS_SUPPORT_RUN_PROGRAM_H_

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_run.h"

namespace qav {

// The arguments passed after the program name.
using ProgramArguments = std::vector<std::string>;

// Runs `program` in `folder` with standard input from /dev/null, standard
// output and standard error each into a pipe of its own, and no
// controlling terminal.
ChildRun RunRedirected(const std::string& program,
                       const std::filesystem::path& folder,
                       const ProgramArguments& arguments = {});

// `RunRedirected` with standard handle `closed` (0, 1 or 2) closed, as a
// scheduled job or a service manager may start it.
ChildRun RunWithHandleClosed(const std::string& program,
                             const std::filesystem::path& folder, int closed);

struct TerminalRun {
  int exit_status = -1;
  std::string screen;          // the bytes the terminal received
  bool echo_restored = false;  // ECHO and ICANON set after the run
  bool prompt_seen = false;
};

enum class KeyAction { kTypeKey, kSendTerminate };

// Which standard handles are the terminal; a redirected input reads
// /dev/null, a redirected output writes the file "stdout.bytes" in the
// folder.
enum class OnTerminal { kBoth, kOutputOnly, kInputOnly };

// Runs `program` in `folder` on a new pseudo-terminal, its controlling
// terminal, as the leader of a session of its own, with the variables of
// `environment` ("NAME=value") added. Once the closing prompt shows, types
// `key` or sends SIGTERM, as `action` says.
TerminalRun RunOnTerminal(const std::string& program,
                          const std::filesystem::path& folder, char key,
                          KeyAction action = KeyAction::kTypeKey,
                          OnTerminal handles = OnTerminal::kBoth,
                          const ProgramArguments& arguments = {},
                          const std::vector<std::string>& environment = {});

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_RUN_PROGRAM_H_
