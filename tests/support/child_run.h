// SPDX-License-Identifier: MIT
// The one way a test runs a program as a child process: in a folder of its
// own, with standard input from /dev/null, its output and errors caught,
// variables added to its environment, a standard handle closed if asked,
// and a time limit. A program of this build starts through the emulator
// the build names (a cross build's), none for a native build.
#ifndef QAV_TESTS_SUPPORT_CHILD_RUN_H_
#define QAV_TESTS_SUPPORT_CHILD_RUN_H_

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qav {

struct ChildRequest {
  explicit ChildRequest(std::vector<std::string> command_words,
                        std::filesystem::path run_folder = ".")
      : command(std::move(command_words)), folder(std::move(run_folder)) {}

  std::vector<std::string> command;      // the program, then its arguments
  std::filesystem::path folder;          // where it runs
  std::vector<std::string> environment;  // "NAME=value", added to this one's
  int closed_handle = -1;      // 0, 1 or 2: closed before the program starts
  bool errors_apart = true;    // standard error caught apart, else with output
  bool built_program = true;   // the build's own: started through its emulator
  int time_limit_ms = 20'000;  // then the child is killed
};

struct ChildRun {
  int exit_status = -1;    // its exit status, or 128 + the ending signal
  bool exited = false;     // ended through exit, by itself
  int signal = 0;          // the signal that ended it, if any
  bool timed_out = false;  // killed at the time limit
  std::string output;      // standard output (and standard error with it
                           // unless read apart)
  std::string errors;      // standard error, when read apart
};

// A child started and not yet waited for.
struct StartedChild {
  pid_t pid = -1;
  int output_fd = -1;
  int error_fd = -1;
  int time_limit_ms = 0;
};

// The words the build's emulator adds before a program of the build: empty
// for a native build.
const std::vector<std::string>& EmulatorWords();

// Starts `request`. Safe to call from several threads at once: all the
// child needs is made before the fork.
StartedChild StartChild(const ChildRequest& request);
// Collects a started child's output and waits for its end.
ChildRun FinishChild(const StartedChild& child);
// Starts `request` and waits for its end.
ChildRun RunChild(const ChildRequest& request);

// Reads what `out_fd` and `err_fd` give into `out` and `err` until both
// other ends close (a handle of -1 counts as closed); false when
// `time_limit_ms` runs out first.
bool ReadToEnd(int out_fd, std::string& out, int err_fd, std::string& err,
               int time_limit_ms);

// The arguments of execve for `command` in an environment of this process's
// variables and `environment`; made before a fork, used after it.
class PreparedExec {
 public:
  PreparedExec(std::vector<std::string> command, bool built_program,
               const std::vector<std::string>& environment);
  PreparedExec(const PreparedExec&) = delete;
  PreparedExec& operator=(const PreparedExec&) = delete;
  // Changes to `folder` and runs the command; only async-signal-safe calls.
  [[noreturn]] void Run(const char* folder) const;

 private:
  std::vector<std::string> words_;
  std::vector<std::string> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_CHILD_RUN_H_
