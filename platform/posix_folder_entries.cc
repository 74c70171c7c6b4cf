// SPDX-License-Identifier: MIT
#include "platform/posix_folder_entries.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "failure/failure.h"
#include "platform/temporary_names.h"

namespace qav {
namespace {

// One read takes the entries of a folder of about 8,000 names.
constexpr std::size_t kEntriesBlock = std::size_t{256} << 10;

// The entries of one block as the kernel lays them out.
void TakeEntries(const char* block, std::size_t size, FolderEntries& entries) {
  // The names take less room than their entries. Room grows eightfold, so a
  // large folder's names are copied to new room once or twice, not at
  // every doubling: only the bytes written are ever touched.
  std::string& names = entries.names;
  if (names.capacity() - names.size() < size) {
    names.reserve(std::max(names.size() + size, names.capacity() * 8));
  }
  for (std::size_t at = 0; at < size;) {
    const auto* entry = reinterpret_cast<const dirent64*>(block + at);
    const char* name = entry->d_name;
    const std::size_t length = std::strlen(name);
    entries.names.append(name, length + 1);
    const bool may_be_file =
        entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN;
    if (may_be_file && HasTemporaryForm(std::string_view(name, length))) {
      entries.temporaries.emplace_back(name, length);
    }
    ++entries.count;
    at += entry->d_reclen;
  }
}

}  // namespace

int ReadFolderEntries(const std::string& folder, FolderEntries& entries) {
  const std::string where = folder.empty() ? "." : folder;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(where.c_str()),
                                                ::closedir);
  if (!dir) return errno;
  entries.opened = true;
  const std::unique_ptr<char[]> block(new (std::nothrow) char[kEntriesBlock]);
  if (!block) RaiseFailure(FailureNumber::kOutOfMemory);
  for (;;) {
    const ssize_t got =
        ::getdents64(::dirfd(dir.get()), block.get(), kEntriesBlock);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    TakeEntries(block.get(), static_cast<std::size_t>(got), entries);
  }
}

}  // namespace qav
