// SPDX-License-Identifier: MIT
// What the tests of the host contract (tests/platform/host_contract_test.cc)
// arrange on the real host of the build, each in that host's own way: a
// store the host refuses, the ids of runs that have ended, a temporary
// file a live run holds, a file its runner may not write.
#ifndef QAV_TESTS_SUPPORT_HOST_SCENES_H_
#define QAV_TESTS_SUPPORT_HOST_SCENES_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "failure/failure.h"
#include "platform/host.h"

namespace qav {

// A store into `file`, opened for writing through `host`, that the host
// refuses midway (on POSIX a disk that takes too few bytes, on Windows
// bytes it cannot read): the failure it raised, and the one it raises
// there.
struct RefusedStore {
  std::optional<FailureNumber> raised;
  FailureNumber expected;
};
RefusedStore StoreTheHostRefuses(Host& host, HostFile file);

// The id of this process, as the host names it in a temporary file's name.
std::uint32_t OwnProcessId();

// `count` different process ids, of no process that runs.
std::vector<std::uint32_t> EndedProcessIds(int count);

// Holds the file `path` as a live run holds its temporary file, until it
// goes.
class LiveRunHold final {
 public:
  explicit LiveRunHold(const std::filesystem::path& path);
  ~LiveRunHold();
  LiveRunHold(const LiveRunHold&) = delete;
  LiveRunHold& operator=(const LiveRunHold&) = delete;
  bool held() const { return held_; }

 private:
  std::intptr_t handle_;
  bool held_;
};

// Makes the file `path` one its runner may not write, failing the test
// where the host refuses; false where the runner may write it still (the
// superuser on POSIX).
bool MakeReadOnly(const std::filesystem::path& path);
// Makes it writable again, so that its folder can be removed.
void MakeWritable(const std::filesystem::path& path);

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_HOST_SCENES_H_
