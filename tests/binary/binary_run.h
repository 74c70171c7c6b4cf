// SPDX-License-Identifier: MIT
// Running the built qav40 as a separate process on a folder of its own,
// with system calls made to fail, and the folders and file states the
// binary-level tests compare.
#ifndef QAV_TESTS_BINARY_BINARY_RUN_H_
#define QAV_TESTS_BINARY_BINARY_RUN_H_

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/posix_folder_snapshot.h"
#include "tests/support/scratch_dir.h"

namespace qav::binary {

// A run of the built program in `folder`, with standard error caught apart
// and `environment` added to its own.
ChildRequest ProgramRequest(const std::filesystem::path& folder,
                            std::vector<std::string> environment = {});

// The variables that preload `library` into the built program (into the
// program the emulator runs, under an emulator), also one built with
// AddressSanitizer.
std::vector<std::string> PreloadEnvironment(const std::string& library);

// One call for the preloaded fault shim to fail: occurrence `nth` (from 1)
// of the calls of `kind` ("open", "stat", "fstat", "write", "opendir", ...)
// fails with `error_number`; with a `path`, only the calls on that path (as
// the program names it in its folder) and on descriptors opened from it
// count.
// `nth` as `kEveryCall`: every call of the kind fails, as on a file system
// that has none of that call.
inline constexpr int kEveryCall = 0;

struct CallFault {
  std::string kind;
  int nth = 1;
  int error_number = 0;
  std::string path;
  // Where given, the call does not fail: these renames ("a>b" pairs
  // separated by ";", paths from the run folder) are made just before it.
  std::string swap = {};
};

// The environment that preloads the fault shim with `fault` (none when
// `kind` is empty), logging to `log` if one is given.
std::vector<std::string> FaultEnvironment(const CallFault& fault,
                                          const std::string& log = "");

// Runs the built program in `folder` with `fault`.
ChildRun RunWithFault(const std::filesystem::path& folder,
                      const CallFault& fault);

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
