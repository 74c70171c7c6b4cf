// SPDX-License-Identifier: MIT
// Snapshots of folders, for tests that prove a run left a folder as it was
// or changed only what it should: each entry's bytes, mode and times.
#ifndef QAV_TESTS_SUPPORT_POSIX_FOLDER_SNAPSHOT_H_
#define QAV_TESTS_SUPPORT_POSIX_FOLDER_SNAPSHOT_H_

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace qav {

struct EntrySnapshot {
  std::string bytes;  // none for a folder
  unsigned mode = 0;
  // Times in nanoseconds.
  std::int64_t accessed = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;

  bool operator==(const EntrySnapshot&) const = default;
};

// Entries by name.
using FolderSnapshot = std::map<std::string, EntrySnapshot>;

// One entry, its bytes read without moving its access time.
EntrySnapshot SnapshotOfEntry(const std::filesystem::path& path);

// Every entry of `folder` (not the folder itself).
FolderSnapshot SnapshotOf(const std::filesystem::path& folder);

// `snapshot` with its access times left out, for a comparison that allows
// reading.
FolderSnapshot WithoutAccessTimes(FolderSnapshot snapshot);

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_POSIX_FOLDER_SNAPSHOT_H_
