// SPDX-License-Identifier: MIT
// The files a POSIX host replaces whole. The new contents are written to a
// new file under a temporary name in the file's own folder, locked for as
// long as it is open so that no other run's sweep takes it, and renamed
// over the file at its close; a store that was refused leaves the old file
// (or its absence) as it was. The new file is given the old one's owner,
// group, permission bits, access list and security labels; a file whose
// kind, other names or attributes a new file would not keep is written in
// place instead, by the host, unless a second name may be another user's.
// The rules that need no system call are posix_writing_rules.h's.
#ifndef QAV_PLATFORM_POSIX_REPLACEMENT_H_
#define QAV_PLATFORM_POSIX_REPLACEMENT_H_

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/host.h"
#include "platform/posix_folder_names.h"
#include "platform/posix_writing_rules.h"
#include "platform/replacement_record.h"

namespace qav {

// What replacing the existing file of status `info` in `folder` must know
// of it and of its folder: the folder held as `at`, or where that is
// AT_FDCWD, the folder at the path `folder`.
OldFile OldFileOf(const std::string& folder, const struct stat& info,
                  int at = AT_FDCWD);

class PosixReplacements final {
 public:
  // Asks the run's process id. The folders are listed, and the
  // names created are recorded, in `folder_names`, which must outlive this.
  PosixReplacements(FolderNames& folder_names, const RunAs& run_as);
  PosixReplacements(const PosixReplacements&) = delete;
  PosixReplacements& operator=(const PosixReplacements&) = delete;

  // Every file is made, renamed and removed in the folder held as `at` (its
  // path `folder`, as matched), which outlives this.

  // The file that replaces the existing file `name` in `folder`, whose
  // status is `info`: created under a temporary name with
  // the old file's mode, owner, group, access list and security labels.
  // Nothing when the file is to be written in place: `RewriteFor` says so,
  // the old file may not be written, the folder refuses the temporary name,
  // or what the user set up on the old file cannot be carried over. Where
  // `MayWriteInPlace` forbids writing in place, each of those is raised as
  // a refusal instead. Raises any other refusal of the creation. Leftovers
  // of the name are swept first.
  std::optional<HostFile> ReplaceExisting(int at, const std::string& folder,
                                          const std::string& name,
                                          const struct stat& info);
  // The file that creates the missing file `name` in `folder`, under a
  // temporary name, with permission bits `mode` (less the umask). Nothing
  // when the folder refuses the temporary name but may take the name
  // itself; raises any other refusal. Leftovers of the name are swept
  // first.
  std::optional<HostFile> CreateNew(int at, const std::string& folder,
                                    const std::string& name,
                                    mode_t mode = 0666);

  // Removes the temporary names of `name` in `folder` left by runs that
  // have ended, found in the folder's one listing of the run: those whose
  // process is not alive here and whose lock no run holds. A folder that
  // cannot be listed keeps its leftovers, and is not tried again.
  void SweepLeftovers(int at, const std::string& folder,
                      const std::string& name);

  // Whether `file` is a replacement: new and empty when opened, with no
  // length to cut.
  bool Holds(HostFile file) const;

  // The record of the replacement `file`, for a store into it
  // (`StoreSpoilingOnRefusal`); null when `file` is no replacement.
  ReplacementRecord<std::string>* RecordOf(HostFile file);

  // Closes the replacement `file` and renames it over its target, or
  // removes it when a store was refused or the close or the rename fails
  // (raised as the refusal of a transfer). Where the close refuses no
  // store (`CloseMayRefuse` false) it comes after the rename, and a
  // refusal it gives all the same is raised after the file is in place.
  // False, and nothing done, when `file` is no replacement.
  bool PutInPlace(HostFile file);
  // Removes the temporary name of the replacement `file` (when it is one)
  // while its lock is still held; the caller closes `file`.
  void Release(HostFile file) noexcept;

 private:
  // A file being replaced whole, the file `name` in `folder`, held as `at`;
  // `temporary` and `target` are names in it.
  struct Replacement : ReplacementRecord<std::string> {
    int at = AT_FDCWD;
    std::string folder;
    std::string name;
  };

  // The temporary file for `name` in `folder`, created exclusively with
  // `mode` and locked where the file system has locks, its status in
  // `made`; or the negated errno of the refusal, the file removed again. A
  // temporary name that is taken is passed over for the next, up to
  // `kTemporaryNameTries` of them: EEXIST when every one is taken.
  int CreateTemporary(int at, const std::string& folder,
                      const std::string& name, mode_t mode, struct stat& made);
  // The file `temporary` made as `CreateTemporary` makes it, or -1 with the
  // refusal in `error_number`: EEXIST when the name is taken by what is no
  // leftover to remove.
  int CreateUnder(int at, const std::string& temporary, mode_t mode,
                  struct stat& made, int& error_number);
  // Whether the close of `replacement` may refuse a store: where its folder
  // lies on a file system that stores bytes at the close. Asked once a
  // folder.
  bool CloseMayRefuse(const Replacement& replacement);
  // Locks the temporary file just created for as long as it is open, so
  // that no sweep removes it, and reads its status into `made`: 0, EEXIST
  // when a sweep took it first, or the refusal of the look-up.
  static int LockCreated(int fd, struct stat& made);
  // Removes `name` in `at` when it still names the open file `fd`.
  static void RemoveIfNamed(int at, const std::string& name, int fd);
  // Removes the plain file `name` in `at` when no run holds its lock; false
  // when it is kept.
  static bool RemoveUnheld(int at, const std::string& name);
  void PutInPlace(HostFile file, const Replacement& replacement);

  FolderNames& folder_names_;
  const RunAs run_as_;
  const pid_t process_;
  std::map<HostFile, Replacement> replacements_;
  // Folders whose leftovers could not be listed this run.
  std::set<std::string> unswept_;
  // By folder, whether a close there may refuse a store.
  std::map<std::string, bool> close_may_refuse_;
};

}  // namespace qav

#endif  // QAV_PLATFORM_POSIX_REPLACEMENT_H_
