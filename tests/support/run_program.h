// Running the built qav40 as a user would: in a folder of its own, with its
// standard handles redirected, or on a pseudo-terminal with keys to type.
#ifndef QAV_TESTS_SUPPORT_RUN_PROGRAM_H_
#define QAV_TESTS_SUPPORT_RUN_PROGRAM_H_

#include <filesystem>
#include <string>
#include <vector>

namespace qav {

struct ProgramRun {
  int exit_status = -1;  // or 128 + the signal that ended it
  std::string output;    // standard output
  std::string errors;    // standard error (under strace: only the program's)
};

// Reads what `out_fd` and `err_fd` give into `out` and `err` until both
// other ends close (a handle of -1 counts as closed); false when
// `time_limit_ms` runs out first.
bool ReadToEnd(int out_fd, std::string& out, int err_fd, std::string& err,
               int time_limit_ms);

// The arguments passed after the program name.
using ProgramArguments = std::vector<std::string>;

// Runs `program` in `folder` with standard input from /dev/null, standard
// output and standard error each into a pipe of its own, and no
// controlling terminal.
ProgramRun RunRedirected(const std::string& program,
                         const std::filesystem::path& folder,
                         const ProgramArguments& arguments = {});

// `RunRedirected` with standard handle `closed` (0, 1 or 2) closed, as a
// scheduled job or a service manager may start it.
ProgramRun RunWithHandleClosed(const std::string& program,
                               const std::filesystem::path& folder, int closed);

// Whether system calls can be made to fail here: strace is installed and
// may trace a child.
bool CanInjectSystemCallFaults();

// `RunRedirected` under strace, with call number `nth` (from 1) of
// `system_call` that concerns `path` (a name in `folder`) failing with
// `error_name` ("EIO"). What strace itself says is dropped.
ProgramRun RunWithSystemCallFault(const std::string& program,
                                  const std::filesystem::path& folder,
                                  const std::string& path,
                                  const std::string& system_call,
                                  const std::string& error_name, int nth);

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
// terminal. Once the closing prompt shows, types `key` or sends SIGTERM, as
// `action` says.
TerminalRun RunOnTerminal(const std::string& program,
                          const std::filesystem::path& folder, char key,
                          KeyAction action = KeyAction::kTypeKey,
                          OnTerminal handles = OnTerminal::kBoth,
                          const ProgramArguments& arguments = {});

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_RUN_PROGRAM_H_
