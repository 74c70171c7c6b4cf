// SPDX-License-Identifier: MIT
#include "tests/support/posix_folder_snapshot.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qav {
namespace {

std::int64_t Nanoseconds(const timespec& time) {
  return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

// The bytes of a file of ours, read without moving its access time.
std::string BytesLeavingAccessTime(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOATIME | O_CLOEXEC);
  EXPECT_GE(fd, 0) << path;
  std::string bytes;
  char buffer[4096];
  for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  if (fd >= 0) ::close(fd);
  return bytes;
}

}  // namespace

EntrySnapshot SnapshotOfEntry(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  EntrySnapshot entry;
  if (S_ISREG(info.st_mode)) entry.bytes = BytesLeavingAccessTime(path);
  entry.mode = info.st_mode;
  entry.accessed = Nanoseconds(info.st_atim);
  entry.modified = Nanoseconds(info.st_mtim);
  entry.changed = Nanoseconds(info.st_ctim);
  return entry;
}

FolderSnapshot SnapshotOf(const std::filesystem::path& folder) {
  FolderSnapshot snapshot;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    snapshot[entry.path().filename().string()] = SnapshotOfEntry(entry.path());
  }
  return snapshot;
}

FolderSnapshot WithoutAccessTimes(FolderSnapshot snapshot) {
  for (auto& [name, entry] : snapshot) entry.accessed = 0;
  return snapshot;
}

}  // namespace qav
