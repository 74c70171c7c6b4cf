// SPDX-License-Identifier: MIT
// The files a POSIX host replaces whole: a file is written under a
// temporary name in its own folder and renamed over the old one at its
// close; what may not be replaced is opened in place by the host
// (posix_files.cc).
#include "platform/posix_replacement.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "platform/posix_calls.h"
#include "platform/posix_writing_rules.h"
#include "platform/temporary_names.h"

namespace qav {
namespace {

// The extended attributes of the file at `path` (not following a link) or
// of the open file `fd`: `list` and `get` are the l- or f- calls on it.
// Nothing when they cannot be read; a file system without attributes, or
// a file gone since its look-up (replaced by another run), has none.
template <typename List, typename Get>
std::optional<Attributes> ReadAttributes(List list, Get get) {
  std::string names;
  for (;;) {
    const ssize_t size = list(nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP || errno == ENOENT) return Attributes{};
      return std::nullopt;
    }
    if (size == 0) return Attributes{};
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = list(names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return std::nullopt;  // grown meanwhile: again
  }
  Attributes attributes;
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = names.find('\0', at);
    const std::string name = names.substr(at, end - at);
    at = end == std::string::npos ? names.size() : end + 1;
    std::string value;
    for (;;) {
      const ssize_t size = get(name.c_str(), nullptr, 0);
      if (size < 0 && errno == ENODATA) break;  // removed meanwhile
      if (size < 0) return std::nullopt;
      value.resize(static_cast<std::size_t>(size));
      const ssize_t got = get(name.c_str(), value.data(), value.size());
      if (got >= 0) {
        value.resize(static_cast<std::size_t>(got));
        attributes[name] = std::move(value);
        break;
      }
      if (errno != ERANGE) return std::nullopt;
    }
  }
  return attributes;
}

// The extended attributes of `name` (not following a link) in the folder
// held as `at`, read through the process's own view of its descriptors,
// the one way to name a file's attributes relative to a folder's
// descriptor. Nothing where that view is missing (no /proc).
std::optional<Attributes> AttributesAt(int at, const std::string& name) {
  const std::string folder = "/proc/self/fd/" + std::to_string(at);
  const std::string path = folder + "/" + name;
  bool missing = false;
  std::optional<Attributes> attributes = ReadAttributes(
      [&](char* list, std::size_t size) {
        const ssize_t got = ::llistxattr(path.c_str(), list, size);
        missing = got < 0 && errno == ENOENT;
        return got;
      },
      [&](const char* attribute, void* value, std::size_t size) {
        return ::lgetxattr(path.c_str(), attribute, value, size);
      });
  // A missing file reads as having none; a missing view tells nothing.
  if (missing && ::access(folder.c_str(), F_OK) != 0) return std::nullopt;
  return attributes;
}

std::optional<Attributes> AttributesOf(int fd) {
  return ReadAttributes(
      [&](char* list, std::size_t size) {
        return ::flistxattr(fd, list, size);
      },
      [&](const char* name, void* value, std::size_t size) {
        return ::fgetxattr(fd, name, value, size);
      });
}

// Gives the new file `fd` the extended attributes of the file `name` in
// the folder held as `at` where they differ: whether any was changed, or
// nothing when one cannot be carried over or the run may not set it.
std::optional<bool> CarryAttributes(int at, const std::string& name, int fd) {
  const std::optional<Attributes> old = AttributesAt(at, name);
  const std::optional<Attributes> made = old ? AttributesOf(fd) : std::nullopt;
  if (!made) return std::nullopt;
  const std::optional<std::vector<AttributeChange>> changes =
      AttributeChanges(*old, *made);
  if (!changes) return std::nullopt;
  for (const AttributeChange& change : *changes) {
    const int done = change.value ? ::fsetxattr(fd, change.name.c_str(),
                                                change.value->data(),
                                                change.value->size(), 0)
                                  : ::fremovexattr(fd, change.name.c_str());
    if (done != 0) return std::nullopt;
  }
  return !changes->empty();
}

// Gives the new file `fd`, whose status is `made`, what the user set up on
// the old file `name` in the folder held as `at`, whose status is `old`: its
// owner and group, its extended attributes, then its permission bits (which
// a change of owner may clear and an access list sets). The new file is in
// that same folder, where it takes the old file's name. False when any of
// them cannot be given.
bool CarryOver(int fd, int at, const std::string& name, const struct stat& old,
               const struct stat& made) {
  // A new file takes the group of a folder marked so, not the run's.
  const bool owner_changes =
      made.st_uid != old.st_uid || made.st_gid != old.st_gid;
  if (owner_changes && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  const std::optional<bool> attributes_changed = CarryAttributes(at, name, fd);
  if (!attributes_changed) return false;
  const mode_t mode = old.st_mode & 07777;
  const bool mode_changes =
      owner_changes || *attributes_changed || (made.st_mode & 07777) != mode;
  return !mode_changes || ::fchmod(fd, mode) == 0;
}

// What a file that may not be written in place meets where it cannot be
// replaced whole either: it is not written at all.
[[noreturn]] void RaiseNotWrittenInPlace(nlink_t links) {
  RaiseFailure(FailureFor(HostOperation::kOpenForWriting, EACCES),
               HostError{EACCES, NotWrittenInPlaceReason(links)});
}

}  // namespace

OldFile OldFileOf(const std::string& folder, const struct stat& info, int at) {
  OldFile old{info.st_mode, info.st_nlink, info.st_uid, info.st_gid};
  // Who may write the folder tells only about a file with a second name. A
  // folder whose status cannot be read counts as one that others write.
  if (S_ISREG(info.st_mode) && info.st_nlink > 1) {
    struct stat folder_info;
    const bool known =
        at == AT_FDCWD
            ? ::stat(folder.empty() ? "." : folder.c_str(), &folder_info) == 0
            : ::fstat(at, &folder_info) == 0;
    old.folder_mode = known ? folder_info.st_mode : S_IWOTH;
    old.folder_owner = known ? folder_info.st_uid : 0;
  }
  return old;
}

PosixReplacements::PosixReplacements(FolderNames& folder_names,
                                     const RunAs& run_as)
    : folder_names_(folder_names), run_as_(run_as), process_(::getpid()) {}

// An existing header replaced whole asks the kernel each fact once, each
// for a rule: the look-up by name (statx: its status and whether a mount
// covers it), whether it may be written (faccessat: a rename never replaces
// what the open in place would refuse), the temporary file's exclusive
// creation, its lock (no other run's sweep removes it), its status (the
// owner, group and mode to carry over, and whether a sweep took it first),
// the old and the new file's extended attributes (the new one keeps the
// old one's exactly), the write, the rename and the close.
std::optional<HostFile> PosixReplacements::ReplaceExisting(
    int at, const std::string& folder, const std::string& name,
    const struct stat& info) {
  const OldFile old = OldFileOf(folder, info, at);
  const bool in_place = MayWriteInPlace(old, run_as_);
  // Where the file cannot be replaced whole: written in place, if it may.
  const auto in_place_instead = [&]() -> std::optional<HostFile> {
    if (!in_place) RaiseNotWrittenInPlace(info.st_nlink);
    return std::nullopt;
  };
  if (RewriteFor(old, run_as_) == Rewrite::kInPlace) return in_place_instead();
  // Refused for writing (read-only, a read-only file system, ...): the
  // open in place gives the refusal exactly as writing in place would.
  if (::faccessat(at, name.c_str(), W_OK, AT_EACCESS) != 0) {
    if (!in_place) RaiseHostFailure(HostOperation::kOpenForWriting, errno);
    return std::nullopt;
  }
  SweepLeftovers(at, folder, name);
  struct stat made;
  const int fd = CreateTemporary(at, folder, name, info.st_mode & 07777, made);
  if (fd < 0) {
    if (RefusesTemporaryName(-fd)) return in_place_instead();
    RaiseHostFailure(HostOperation::kCreate, -fd);
  }
  if (CarryOver(fd, at, name, info, made)) return fd;
  // What the user set up on the old file cannot be carried over.
  Release(fd);
  ::close(fd);
  return in_place_instead();
}

std::optional<HostFile> PosixReplacements::CreateNew(int at,
                                                     const std::string& folder,
                                                     const std::string& name,
                                                     mode_t mode) {
  SweepLeftovers(at, folder, name);
  struct stat made;
  const int fd = CreateTemporary(at, folder, name, mode, made);
  if (fd >= 0) {
    replacements_[fd].new_name = true;
    return fd;
  }
  if (RefusesTemporaryName(-fd)) return std::nullopt;
  RaiseHostFailure(HostOperation::kCreate, -fd);
}

int PosixReplacements::CreateTemporary(int at, const std::string& folder,
                                       const std::string& name, mode_t mode,
                                       struct stat& made) {
  // A name taken by what is no run's file (a link, a folder, a FIFO, a file
  // a live run holds) is passed over for the next.
  int error_number = EEXIST;
  for (int attempt = 0; attempt < kTemporaryNameTries && error_number == EEXIST;
       ++attempt) {
    const std::string temporary = TemporaryNameFor(
        std::string_view(name), static_cast<std::uint32_t>(process_), attempt);
    const int fd = CreateUnder(at, temporary, mode, made, error_number);
    if (fd >= 0) {
      replacements_[fd] = {{temporary, name}, at, folder, name};
      return fd;
    }
  }
  return -error_number;
}

int PosixReplacements::CreateUnder(int at, const std::string& temporary,
                                   mode_t mode, struct stat& made,
                                   int& error_number) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  for (int attempt = 1;; ++attempt) {
    int fd = OpenAtRetrying(at, temporary, flags, mode);
    error_number = fd < 0 ? errno : 0;
    // Taken: by a run of this process id that has ended, or by a live one
    // in another process namespace or on another host, which holds it.
    if (fd < 0 && error_number == EEXIST && RemoveUnheld(at, temporary)) {
      fd = OpenAtRetrying(at, temporary, flags, mode);
      error_number = fd < 0 ? errno : 0;
    }
    if (fd < 0) return -1;
    error_number = LockCreated(fd, made);
    if (error_number == 0) return fd;
    // Made by this run and not to be used: removed at once, unless a sweep
    // has removed it first and the name is no longer this file's.
    RemoveIfNamed(at, temporary, fd);
    ::close(fd);
    // Taken by a sweep that met it before this run locked it: made afresh,
    // once.
    if (error_number != EEXIST || attempt == 2) return -1;
  }
}

int PosixReplacements::LockCreated(int fd, struct stat& made) {
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  // Held by a sweep, which removes it. Any other refusal of the lock (a
  // file system that has none, a lock service that fails) leaves the file
  // unlocked, as every file is where there are no locks: a sweep that can
  // take no lock there keeps every leftover.
  if (locked != 0 && errno == EWOULDBLOCK) return EEXIST;
  if (::fstat(fd, &made) != 0) return errno;
  // Removed by a sweep that locked it before this run could: the name is
  // no longer this file's.
  return made.st_nlink == 0 ? EEXIST : 0;
}

void PosixReplacements::RemoveIfNamed(int at, const std::string& name, int fd) {
  struct stat named;
  struct stat held;
  if (::fstat(fd, &held) == 0 &&
      ::fstatat(at, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
    ::unlinkat(at, name.c_str(), 0);
  }
}

bool PosixReplacements::RemoveUnheld(int at, const std::string& name) {
  // Only a plain file can be a leftover; nothing else is opened.
  struct stat named;
  if (::fstatat(at, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(named.st_mode)) {
    return false;
  }
  const int fd = OpenAtRetrying(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat held;
  struct stat still;
  // The lock is taken on the file that has the name, and the name is
  // removed only while no live run holds it: the run that made it holds
  // its lock until the file is renamed or removed.
  const bool unheld =
      ::fstat(fd, &held) == 0 && held.st_ino == named.st_ino &&
      held.st_dev == named.st_dev && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(at, name.c_str(), &still, AT_SYMLINK_NOFOLLOW) == 0 &&
      still.st_ino == held.st_ino && still.st_dev == held.st_dev &&
      ::unlinkat(at, name.c_str(), 0) == 0;
  ::close(fd);
  return unheld;
}

void PosixReplacements::SweepLeftovers(int at, const std::string& folder,
                                       const std::string& name) {
  if (unswept_.contains(folder)) return;
  // Housekeeping: a folder that cannot be listed keeps its leftovers.
  if (!folder_names_.HasRead(folder) && !folder_names_.TryRead(folder)) {
    unswept_.insert(folder);
    return;
  }
  std::vector<std::string>& names = folder_names_.TemporaryNames(folder);
  std::erase_if(names, [&](const std::string& entry) {
    const std::optional<std::uint32_t> process =
        LeftoverProcessOf(std::string_view(entry), std::string_view(name));
    if (!process || static_cast<pid_t>(*process) == process_) return false;
    if (::kill(static_cast<pid_t>(*process), 0) == 0 || errno != ESRCH) {
      return false;
    }
    // A leftover that cannot be removed, or that a live run holds, stays.
    return RemoveUnheld(at, entry);
  });
}

bool PosixReplacements::CloseMayRefuse(const Replacement& replacement) {
  const auto known = close_may_refuse_.find(replacement.folder);
  if (known != close_may_refuse_.end()) return known->second;
  // The file systems that store nothing at the close, so that it refuses
  // nothing: a refused store was refused by the write that made it.
  // Asked once a folder; a file system that cannot be told may refuse.
  struct statfs system {};
  bool may_refuse = true;
  if (::fstatfs(replacement.at, &system) == 0) {
    switch (static_cast<unsigned long>(system.f_type)) {
      case EXT4_SUPER_MAGIC:
      case XFS_SUPER_MAGIC:
      case BTRFS_SUPER_MAGIC:
      case TMPFS_MAGIC:
        may_refuse = false;
        break;
      default:
        break;
    }
  }
  close_may_refuse_[replacement.folder] = may_refuse;
  return may_refuse;
}

void PosixReplacements::PutInPlace(HostFile file,
                                   const Replacement& replacement) {
  // Removed while its lock is held, as every temporary name is.
  const int at = replacement.at;
  const char* const temporary = replacement.temporary.c_str();
  if (replacement.spoiled) {
    ::unlinkat(at, temporary, 0);
    ::close(file);
    return;
  }
  // The lock that keeps sweeps away lasts while a descriptor of the file
  // is open, through the rename. Where the close may refuse a store (a
  // file system that stores at the close), the file is closed first, so
  // that a refused store never takes the target's name, and a second
  // descriptor holds the lock through the rename; elsewhere the rename
  // comes first, under the file's one descriptor.
  const bool close_first = CloseMayRefuse(replacement);
  const int held = close_first ? ::fcntl(file, F_DUPFD_CLOEXEC, 0) : file;
  if (close_first && ::close(file) != 0 && errno != EINTR) {
    const int error_number = errno;
    ::unlinkat(at, temporary, 0);
    if (held >= 0) ::close(held);
    RaiseHostFailure(HostOperation::kReadStoreOrClose, error_number);
  }
  // The one step that puts the new file in place of the old, in the folder
  // the old one was looked up in.
  const int renamed = ::renameat(at, temporary, at, replacement.target.c_str());
  const int error_number = errno;
  if (renamed != 0) ::unlinkat(at, temporary, 0);
  if (renamed == 0 && replacement.new_name) {
    folder_names_.Add(replacement.folder, replacement.name);
  }
  // After close() the descriptor is gone whatever it reports, EINTR too.
  const int close_error =
      held < 0 || ::close(held) == 0 || errno == EINTR ? 0 : errno;
  if (renamed != 0) RaiseRefusedReplacement(error_number);
  if (close_error != 0 && !close_first) {
    RaiseHostFailure(HostOperation::kReadStoreOrClose, close_error);
  }
}

bool PosixReplacements::Holds(HostFile file) const {
  return replacements_.contains(file);
}

ReplacementRecord<std::string>* PosixReplacements::RecordOf(HostFile file) {
  const auto replacement = replacements_.find(file);
  return replacement == replacements_.end() ? nullptr : &replacement->second;
}

bool PosixReplacements::PutInPlace(HostFile file) {
  const auto found = replacements_.find(file);
  if (found == replacements_.end()) return false;
  const Replacement replacement = std::move(found->second);
  replacements_.erase(found);
  PutInPlace(file, replacement);
  return true;
}

void PosixReplacements::Release(HostFile file) noexcept {
  const auto found = replacements_.find(file);
  // A temporary name is removed while its lock is held.
  if (found != replacements_.end()) {
    ::unlinkat(found->second.at, found->second.temporary.c_str(), 0);
    replacements_.erase(found);
  }
}

}  // namespace qav
