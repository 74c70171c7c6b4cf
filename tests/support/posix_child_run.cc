// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "tests/support/child_run.h"
#include "tests/support/test_emulator.h"

extern char** environ;

namespace qav {
namespace {

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

const std::vector<std::string>& EmulatorWords() {
  static const std::vector<std::string> words(
      std::begin(kTestEmulatorWords),
      std::end(kTestEmulatorWords) - 1);  // the closing ""
  return words;
}

PreparedExec::PreparedExec(std::vector<std::string> command, bool built_program,
                           const std::vector<std::string>& environment) {
  if (built_program) words_ = EmulatorWords();
  words_.insert(words_.end(), command.begin(), command.end());
  for (char** entry = environ; *entry != nullptr; ++entry) {
    environment_.emplace_back(*entry);
  }
  // A variable added replaces one of the same name.
  for (const std::string& added : environment) {
    const std::string name = added.substr(0, added.find('=') + 1);
    std::erase_if(environment_, [&](const std::string& entry) {
      return entry.starts_with(name);
    });
    environment_.push_back(added);
  }
  for (std::string& word : words_) argv_.push_back(word.data());
  argv_.push_back(nullptr);
  for (std::string& entry : environment_) envp_.push_back(entry.data());
  envp_.push_back(nullptr);
}

void PreparedExec::Run(const char* folder) const {
  if (::chdir(folder) != 0) ::_exit(126);
  ::execvpe(argv_[0], argv_.data(), envp_.data());
  ::_exit(127);
}

StartedChild StartChild(const ChildRequest& request) {
  const PreparedExec exec(request.command, request.built_program,
                          request.environment);
  const std::string folder = request.folder.string();
  int out_fds[2];
  if (::pipe2(out_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  int err_fds[2] = {-1, out_fds[1]};
  if (request.errors_apart && ::pipe2(err_fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::setsid();  // no controlling terminal
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(out_fds[1], STDOUT_FILENO);
    ::dup2(err_fds[1], STDERR_FILENO);
    if (null_fd > STDERR_FILENO) ::close(null_fd);
    if (request.closed_handle >= 0) ::close(request.closed_handle);
    exec.Run(folder.c_str());
  }
  StartedChild child{pid, out_fds[0], err_fds[0], request.time_limit_ms};
  ::close(out_fds[1]);
  if (request.errors_apart) ::close(err_fds[1]);
  return child;
}

ChildRun FinishChild(const StartedChild& child) {
  ChildRun run;
  int output_fd = child.output_fd;
  int error_fd = child.error_fd;
  run.timed_out = !ReadToEnd(output_fd, run.output, error_fd, run.errors,
                             child.time_limit_ms);
  Close(output_fd);
  Close(error_fd);
  if (run.timed_out) ::kill(child.pid, SIGKILL);
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exited = WIFEXITED(status) && !run.timed_out;
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
    run.exit_status = 128 + run.signal;
  }
  return run;
}

ChildRun RunChild(const ChildRequest& request) {
  return FinishChild(StartChild(request));
}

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

}  // namespace qav
