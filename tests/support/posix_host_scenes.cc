// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/failures.h"
#include "tests/support/host_scenes.h"
#include "tests/support/posix_file_size_limit.h"

namespace qav {

RefusedStore StoreTheHostRefuses(Host& host, HostFile file) {
  const std::string bytes(100, 'n');
  const SmallFileSizeLimit limit;
  return {FailureOf([&] { host.StoreBlock(file, bytes.data(), 100); }),
          FailureNumber::kDiskFull};
}

std::uint32_t OwnProcessId() { return static_cast<std::uint32_t>(::getpid()); }

std::vector<std::uint32_t> EndedProcessIds(int count) {
  // Every child is waited for only once all have ended, so that no two
  // share an id.
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    children.push_back(child);
  }
  std::vector<std::uint32_t> ids;
  for (const pid_t child : children) {
    ::waitpid(child, nullptr, 0);
    ids.push_back(static_cast<std::uint32_t>(child));
  }
  return ids;
}

// A run holds a lock on its temporary file while it writes it.
LiveRunHold::LiveRunHold(const std::filesystem::path& path)
    : handle_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)),
      held_(handle_ >= 0 && ::flock(static_cast<int>(handle_), LOCK_EX) == 0) {}

LiveRunHold::~LiveRunHold() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool MakeReadOnly(const std::filesystem::path& path) {
  EXPECT_EQ(::chmod(path.c_str(), 0444), 0) << path;
  // The permission bits bind every user but the superuser.
  return ::geteuid() != 0;
}

void MakeWritable(const std::filesystem::path& path) {
  ::chmod(path.c_str(), 0644);
}

}  // namespace qav
