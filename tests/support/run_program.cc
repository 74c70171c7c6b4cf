#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace qav {
namespace {

constexpr std::string_view kPrompt = "Hit any key to return to system";
constexpr int kWaitMilliseconds = 10'000;

int StatusOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

[[noreturn]] void ExecIn(const std::vector<std::string>& command,
                         const std::filesystem::path& folder) {
  if (::chdir(folder.c_str()) != 0) ::_exit(126);
  std::vector<char*> argv;
  for (const std::string& word : command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// The command that runs `program` with `arguments`.
std::vector<std::string> CommandOf(const std::string& program,
                                   const ProgramArguments& arguments) {
  std::vector<std::string> command = {program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

[[noreturn]] void ExecIn(const std::string& program,
                         const std::filesystem::path& folder,
                         const ProgramArguments& arguments) {
  ExecIn(CommandOf(program, arguments), folder);
}

// What strace says itself on standard error is dropped from `errors`.
std::string WithoutStraceLines(const std::string& errors) {
  std::string kept;
  std::size_t start = 0;
  while (start < errors.size()) {
    std::size_t end = errors.find('\n', start);
    end = end == std::string::npos ? errors.size() : end + 1;
    const std::string_view line(errors.data() + start, end - start);
    if (!line.starts_with("strace: ")) kept.append(line);
    start = end;
  }
  return kept;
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

namespace {

// Runs `command` in `folder` with standard input from /dev/null, standard
// output and standard error into pipes of their own, and handle `closed`
// closed. Under strace, the lines strace writes itself are dropped from
// standard error.
ProgramRun RunCommand(const std::vector<std::string>& command,
                      const std::filesystem::path& folder, int closed,
                      bool under_strace) {
  int pipe_fds[2];
  int err_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  if (::pipe(err_fds) != 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return {};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();  // no controlling terminal to clear
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::dup2(err_fds[1], STDERR_FILENO);
    for (int fd : {pipe_fds[0], pipe_fds[1], err_fds[0], err_fds[1]}) {
      ::close(fd);
    }
    ::close(null_fd);
    if (closed >= 0) ::close(closed);
    // The leak check of a sanitized build cannot run under strace.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options =
        std::string(asan == nullptr ? "" : asan) + ":detect_leaks=0";
    if (under_strace) ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    ExecIn(command, folder);
  }
  ::close(pipe_fds[1]);
  ::close(err_fds[1]);
  ProgramRun run;
  ReadToEnd(pipe_fds[0], run.output, err_fds[0], run.errors, kWaitMilliseconds);
  ::close(pipe_fds[0]);
  ::close(err_fds[0]);
  if (under_strace) run.errors = WithoutStraceLines(run.errors);
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  run.exit_status = StatusOf(wait_status);
  return run;
}

}  // namespace

bool ReadToEnd(int out_fd, std::string& out, int err_fd, std::string& err,
               int time_limit_ms) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(time_limit_ms);
  pollfd waits[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  while (waits[0].fd >= 0 || waits[1].fd >= 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (::poll(waits, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (waits[i].fd < 0 || waits[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(waits[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        waits[i].fd = -1;
        continue;
      }
      sinks[i]->append(buffer, static_cast<std::size_t>(got));
    }
  }
  return true;
}

ProgramRun RunRedirected(const std::string& program,
                         const std::filesystem::path& folder,
                         const ProgramArguments& arguments) {
  return RunCommand(CommandOf(program, arguments), folder, -1, false);
}

ProgramRun RunWithHandleClosed(const std::string& program,
                               const std::filesystem::path& folder,
                               int closed) {
  return RunCommand({program}, folder, closed, false);
}

bool CanInjectSystemCallFaults() {
  return RunCommand({"strace", "-f", "-o", "/dev/null", "true"}, "/", -1, true)
             .exit_status == 0;
}

ProgramRun RunWithSystemCallFault(const std::string& program,
                                  const std::filesystem::path& folder,
                                  const std::string& path,
                                  const std::string& system_call,
                                  const std::string& error_name, int nth) {
  return RunCommand({"strace", "-f", "-o", "/dev/null", "-P", path, "-e",
                     "trace=" + system_call, "-e",
                     "inject=" + system_call + ":error=" + error_name +
                         ":when=" + std::to_string(nth),
                     program},
                    folder, -1, true);
}

TerminalRun RunOnTerminal(const std::string& program,
                          const std::filesystem::path& folder, char key,
                          KeyAction action, OnTerminal handles,
                          const ProgramArguments& arguments) {
  int master = -1;
  int slave = -1;
  struct winsize size = {24, 80, 0, 0};
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return {};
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
      const std::string out = (folder / "stdout.bytes").string();
      ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
             STDOUT_FILENO);
    }
    ::close(master);
    ::setenv("LANG", "C.UTF-8", 1);
    ExecIn(program, folder, arguments);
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
