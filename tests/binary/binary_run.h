// Running the built qav40 as a separate process on a folder of its own, and
// the folders and file states the binary-level tests compare.
#ifndef QAV_TESTS_BINARY_BINARY_RUN_H_
#define QAV_TESTS_BINARY_BINARY_RUN_H_

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace qav::binary {

struct RunResult {
  bool exited = false;     // ended through exit, by itself
  int exit_status = -1;    // when `exited`
  int signal = 0;          // the signal that ended it, if any
  bool timed_out = false;  // killed after the time limit
  std::string output;      // standard output, and standard error with it
                           // unless that was read apart
  std::string errors;      // standard error, when read apart
};

struct RunRequest {
  std::string program;
  std::filesystem::path folder;
  std::vector<std::string> extra_environment;  // "NAME=value"
  int time_limit_ms = 20'000;
};

// Starts the program in its folder with standard input from /dev/null,
// standard output and error into a pipe (standard error into a pipe of its
// own when `error_fd` is given), no controlling terminal, and the current
// environment plus `extra_environment`. Safe to call from several threads at
// once.
pid_t StartRun(const RunRequest& request, int& output_fd,
               int* error_fd = nullptr);
// Collects the output of a started run (and its standard error apart, from
// `error_fd` if it is not -1) and waits for its end.
RunResult FinishRun(pid_t child, int output_fd, int time_limit_ms,
                    int error_fd = -1);
// Runs the program to its end, with standard error read apart.
RunResult RunToEnd(const RunRequest& request);

// One file of a folder as the tests compare it.
struct FileState {
  std::string bytes;
  timespec modified{};
};

// Every plain name in `folder` with its state.
std::map<std::string, FileState> FolderState(
    const std::filesystem::path& folder);

// Sets the modification (and access) time of `path`.
void SetModified(const std::filesystem::path& path, std::time_t when);

// Writes QAV.CFG and DIR1 .. DIR<count> into `folder`: the example's
// configuration and listings, repeated for as many directories as asked.
void WriteRunFolder(const std::filesystem::path& examples,
                    const std::filesystem::path& folder, int count);

// The header name of directory `n`.
std::string HeaderName(int n);

// `header` as a run of an earlier day would have written it: today's date
// text replaced by another of the same length.
std::string EarlierDayHeader(const std::string& header);

// A modification time well in the past, for headers of an earlier day.
inline constexpr std::time_t kEarlierDay = 946'728'000;  // 2000-01-01 12:00

}  // namespace qav::binary

#endif  // QAV_TESTS_BINARY_BINARY_RUN_H_
