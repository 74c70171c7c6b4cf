// SPDX-License-Identifier: MIT
// The files a Windows host replaces whole. The new contents are written to
// a new hidden file in the file's own folder, not shared for deleting for
// as long as it is open so that no other run's sweep takes it, and put in
// place of the file at its close (ReplaceFileW, which keeps the old file's
// security, streams and attributes; MoveFileExW for a new name); a store
// that was refused leaves the old file (or its absence) as it was. A file
// whose links, reparse point or kind a new file would not keep is written
// in place instead, by the host.
#ifndef QAV_PLATFORM_WIN32_REPLACEMENT_H_
#define QAV_PLATFORM_WIN32_REPLACEMENT_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/replacement_record.h"

namespace qav {

class Win32Replacements final {
 public:
  // `process` is the run's process id, which its temporary names carry.
  explicit Win32Replacements(std::uint32_t process) : process_(process) {}
  Win32Replacements(const Win32Replacements&) = delete;
  Win32Replacements& operator=(const Win32Replacements&) = delete;

  // How long a replacement that another program blocks by holding the old
  // file open is tried again before it fails.
  static constexpr int kReplaceRetries = 10;
  static constexpr int kReplaceRetryMilliseconds = 100;

  // The file (its HANDLE) that replaces the existing file at `path`, whose
  // attributes are `attributes`: created hidden under the temporary name
  // of the name as the folder holds it. Nothing when the file is to be
  // written in place: one a new file would not stand in for, or a folder
  // that refuses the temporary name. Raises any other refusal of the
  // creation. Leftovers of the name are swept first.
  std::optional<void*> ReplaceExisting(const std::wstring& path,
                                       unsigned long attributes);
  // The file that creates the missing file at `path`, under the temporary
  // name. Nothing when the folder refuses the temporary name; raises any
  // other refusal. Leftovers of the name are swept first.
  std::optional<void*> CreateNew(const std::wstring& path);

  // Deletes the temporary files of `path` left by runs that have ended:
  // those whose process no longer runs. A live run holds its file without
  // delete sharing; a folder that cannot be listed keeps its leftovers.
  void SweepLeftovers(const std::wstring& path);

  // Whether `file` (a HANDLE) is a replacement: new and empty when opened,
  // with no length to cut.
  bool Holds(void* file) const;

  // The record of the replacement `file`, for a store into it
  // (`StoreSpoilingOnRefusal`); null when `file` is no replacement.
  ReplacementRecord<std::wstring>* RecordOf(void* file);

  // Closes the replacement `file` and puts it in place of its target, or
  // deletes it when a store was refused or the close or the change fails
  // (raised as the refusal of a transfer). False, and nothing done, when
  // `file` is no replacement.
  bool PutInPlace(void* file);
  // Deletes the temporary file of the replacement `file` (when it is one),
  // which the caller has closed: an open one is not shared for deleting.
  void Release(void* file) noexcept;

 private:
  // The temporary file for `path` and its record, swept for first; nothing
  // when the folder refuses the temporary name, any other refusal raised.
  std::optional<void*> Create(const std::wstring& path, bool new_name);
  // The temporary file for `path`, or null with the refusal in `error`.
  void* CreateTemporary(const std::wstring& temporary, unsigned long& error);
  void PutInPlace(void* file, ReplacementRecord<std::wstring>& replacement);

  const std::uint32_t process_;
  std::map<void*, ReplacementRecord<std::wstring>> replacements_;
};

}  // namespace qav

#endif  // QAV_PLATFORM_WIN32_REPLACEMENT_H_
