#include "tests/binary/binary_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "tests/support/run_program.h"

extern char** environ;

namespace qav::binary {

pid_t StartRun(const RunRequest& request, int& output_fd, int* error_fd) {
  // Everything the child needs is made before the fork: after it, only
  // async-signal-safe calls.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    environment.emplace_back(*entry);
  }
  environment.insert(environment.end(), request.extra_environment.begin(),
                     request.extra_environment.end());
  std::vector<char*> env_pointers;
  for (std::string& entry : environment) env_pointers.push_back(entry.data());
  env_pointers.push_back(nullptr);
  const std::string folder = request.folder.string();
  const char* argv[] = {request.program.c_str(), nullptr};

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  int err_fds[2] = {-1, pipe_fds[1]};
  if (error_fd != nullptr && ::pipe2(err_fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    ::setsid();
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::dup2(err_fds[1], STDERR_FILENO);
    if (null_fd > STDERR_FILENO) ::close(null_fd);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execve(request.program.c_str(), const_cast<char* const*>(argv),
             env_pointers.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  output_fd = pipe_fds[0];
  if (error_fd != nullptr) {
    ::close(err_fds[1]);
    *error_fd = err_fds[0];
  }
  return child;
}

RunResult FinishRun(pid_t child, int output_fd, int time_limit_ms,
                    int error_fd) {
  RunResult result;
  result.timed_out = !ReadToEnd(output_fd, result.output, error_fd,
                                result.errors, time_limit_ms);
  if (error_fd >= 0) ::close(error_fd);
  ::close(output_fd);
  int status = 0;
  if (result.timed_out) ::kill(child, SIGKILL);
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.exited = WIFEXITED(status) && !result.timed_out;
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

RunResult RunToEnd(const RunRequest& request) {
  int output_fd = -1;
  int error_fd = -1;
  const pid_t child = StartRun(request, output_fd, &error_fd);
  return FinishRun(child, output_fd, request.time_limit_ms, error_fd);
}

void SetModified(const std::filesystem::path& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    throw std::runtime_error("cannot set the time of " + path.string());
  }
}

std::map<std::string, FileState> FolderState(
    const std::filesystem::path& folder) {
  std::map<std::string, FileState> state;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    FileState file;
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) == 0) file.modified = info.st_mtim;
    if (entry.is_regular_file()) file.bytes = ReadFileBytes(entry.path());
    state[entry.path().filename().string()] = file;
  }
  return state;
}

std::string HeaderName(int n) { return "DIR" + std::to_string(n) + ".HED"; }

namespace {

// The lines of a CR LF text, without their line ends.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace

void WriteRunFolder(const std::filesystem::path& examples,
                    const std::filesystem::path& folder, int count) {
  const std::vector<std::string> lines =
      LinesOf(ReadFileBytes(examples / "QAV.CFG"));
  const int example_count = std::stoi(lines.at(0));
  std::string config = std::to_string(count) + "\r\n";
  for (int n = 1; n <= count; ++n) {
    config += lines.at(static_cast<std::size_t>(1 + (n - 1) % example_count));
    config += "\r\n";
  }
  for (std::size_t i = 1 + static_cast<std::size_t>(example_count);
       i < lines.size(); ++i) {
    config += lines[i] + "\r\n";
  }
  WriteFileBytes(folder / "QAV.CFG", config);
  for (int n = 1; n <= count; ++n) {
    const std::string example =
        "DIR" + std::to_string(1 + (n - 1) % example_count);
    WriteFileBytes(folder / ("DIR" + std::to_string(n)),
                   ReadFileBytes(examples / example));
  }
}

std::string EarlierDayHeader(const std::string& header) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char today[48];
  std::snprintf(today, sizeof today, "%02d-%02d-%04d", local.tm_mon + 1,
                local.tm_mday, local.tm_year + 1900);
  std::string earlier = header;
  const std::size_t at = earlier.find(today);
  if (at == std::string::npos) throw std::runtime_error("no date in header");
  earlier.replace(at, 10, "01-02-1993");
  return earlier;
}

}  // namespace qav::binary
