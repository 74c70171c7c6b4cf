// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "tests/support/run_program.h"

namespace qav {
namespace {

constexpr std::string_view kPrompt = "Hit any key to return to system";
constexpr int kWaitMilliseconds = 10'000;

int StatusOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

// Reads what `fd` has to give now, waiting a moment for more.
void Drain(int fd, std::string& out) {
  pollfd wait = {fd, POLLIN, 0};
  while (::poll(&wait, 1, 50) > 0) {
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return;
    out.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

TerminalRun RunOnTerminal(const std::string& program,
                          const std::filesystem::path& folder, char key,
                          KeyAction action, OnTerminal handles,
                          const ProgramArguments& arguments,
                          const std::vector<std::string>& environment) {
  int master = -1;
  int slave = -1;
  struct winsize size = {24, 80, 0, 0};
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return {};
  std::vector<std::string> command = {program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<std::string> variables = {"LANG=C.UTF-8"};
  variables.insert(variables.end(), environment.begin(), environment.end());
  const PreparedExec exec(command, true, variables);
  const std::string folder_text = folder.string();
  const std::string out = (folder / "stdout.bytes").string();
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      ::dup2(slave, fd);
    }
    if (handles == OnTerminal::kOutputOnly) {
      ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
    } else if (handles == OnTerminal::kInputOnly) {
      ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
             STDOUT_FILENO);
    }
    ::close(master);
    exec.Run(folder_text.c_str());
  }
  TerminalRun run;
  int wait_status = 0;
  bool ended = false;
  bool terminated = false;
  // Keys typed before the program waits are discarded by it, so the key is
  // typed again at every turn until the program ends.
  for (int turn = 0; turn < kWaitMilliseconds / 50 && !ended; ++turn) {
    Drain(master, run.screen);
    run.prompt_seen = run.screen.find(kPrompt) != std::string::npos;
    if (run.prompt_seen && action == KeyAction::kTypeKey && turn % 4 == 0) {
      (void)!::write(master, &key, 1);
    } else if (run.prompt_seen && action == KeyAction::kSendTerminate &&
               !terminated) {
      ::usleep(200'000);  // until the program waits for its key
      ::kill(child, SIGTERM);
      terminated = true;
    }
    ended = ::waitpid(child, &wait_status, WNOHANG) == child;
  }
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &wait_status, 0);
  }
  Drain(master, run.screen);
  // The terminal turns each LF into CR LF on output; fold that back.
  for (std::size_t at; (at = run.screen.find("\r\r\n")) != std::string::npos;) {
    run.screen.erase(at, 1);
  }
  run.exit_status = StatusOf(wait_status);
  struct termios after {};
  ::tcgetattr(slave, &after);
  run.echo_restored =
      (after.c_lflag & ECHO) != 0 && (after.c_lflag & ICANON) != 0;
  ::close(slave);
  ::close(master);
  return run;
}

}  // namespace qav
