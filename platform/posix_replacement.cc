// The files a POSIX host replaces whole: a file is written under a
// temporary name in its own folder and renamed over the old one at its
// close; what may not be replaced is opened in place by the host
// (posix_files.cc).
#include "platform/posix_replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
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
#include "platform/whole_replacement.h"

namespace qav {
namespace {

// Whether the file carries extended attributes. A file whose attributes
// cannot be listed counts as carrying some: it is then written in place.
bool HasExtendedAttributes(const std::string& path) {
  const ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
  // A file gone since its look-up (replaced by another run) has none.
  if (size < 0) return errno != ENOTSUP && errno != ENOENT;
  return size > 0;
}

}  // namespace

PosixReplacements::PosixReplacements(FolderNames& folder_names,
                                     const RunAs& run_as)
    : folder_names_(folder_names),
      run_as_(run_as),
      process_(::getpid()),
      umask_(::umask(0)) {
  // Read by setting it: put back at once.
  ::umask(umask_);
}

std::optional<HostFile> PosixReplacements::ReplaceExisting(
    const std::string& folder, const std::string& name,
    const struct stat& info) {
  const std::string path = JoinHostPath(folder, name);
  // Only a plain file with no second name can be replaced; only its
  // attributes are worth the look.
  const bool attributes = S_ISREG(info.st_mode) && info.st_nlink <= 1 &&
                          HasExtendedAttributes(path);
  const Rewrite rewrite = RewriteFor(
      {info.st_mode, info.st_nlink, info.st_uid, info.st_gid, attributes},
      run_as_);
  // Refused for writing (read-only, a read-only file system, ...): the
  // open in place gives the refusal exactly as writing in place would.
  if (rewrite == Rewrite::kInPlace ||
      ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return std::nullopt;
  }
  SweepLeftovers(folder, name);
  const mode_t mode = info.st_mode & 07777;
  const int fd = CreateTemporary(folder, name, mode);
  if (fd < 0) {
    if (RefusesTemporaryName(-fd)) return std::nullopt;
    RaiseHostFailure(HostOperation::kCreate, -fd);
  }
  const bool owner_kept = rewrite == Rewrite::kReplace ||
                          ::fchown(fd, info.st_uid, info.st_gid) == 0;
  const bool mode_kept =
      owner_kept && (!NeedsModeSet(mode, umask_) || ::fchmod(fd, mode) == 0);
  if (mode_kept) return fd;
  // What the user set up on the old file cannot be carried over.
  Release(fd);
  ::close(fd);
  return std::nullopt;
}

std::optional<HostFile> PosixReplacements::CreateNew(const std::string& folder,
                                                     const std::string& name) {
  SweepLeftovers(folder, name);
  const int fd = CreateTemporary(folder, name, 0666);
  if (fd >= 0) {
    replacements_[fd].new_name = true;
    return fd;
  }
  if (RefusesTemporaryName(-fd)) return std::nullopt;
  RaiseHostFailure(HostOperation::kCreate, -fd);
}

int PosixReplacements::CreateTemporary(const std::string& folder,
                                       const std::string& name, mode_t mode) {
  const std::string target = JoinHostPath(folder, name);
  const std::string temporary = TemporaryPathFor(target, process_);
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  int fd = OpenRetrying(temporary, flags, mode);
  int error_number = fd < 0 ? errno : 0;
  // Taken: by a run of this process id that has ended, or by a live one
  // in another process namespace or on another host, which holds it.
  if (fd < 0 && error_number == EEXIST && RemoveUnheld(temporary)) {
    fd = OpenRetrying(temporary, flags, mode);
    error_number = fd < 0 ? errno : 0;
  }
  if (fd < 0) return -error_number;
  error_number = Hold(fd);
  if (error_number != 0) {
    ::close(fd);
    // Ours until now: no other run removes what it cannot lock.
    if (error_number != EEXIST) ::unlink(temporary.c_str());
    return -error_number;
  }
  replacements_[fd] = {temporary, target, folder, name};
  return fd;
}

int PosixReplacements::Hold(int fd) {
  // A file system that has no locks keeps every leftover: no sweep can
  // take a lock there either.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK &&
      errno != EINVAL && errno != ENOTSUP) {
    return EEXIST;  // a sweep holds it and will remove it
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) return errno;
  // Removed by a sweep that locked it before this run could: the name is
  // no longer this file's.
  return info.st_nlink == 0 ? EEXIST : 0;
}

bool PosixReplacements::RemoveUnheld(const std::string& path) {
  // Only a plain file can be a leftover; nothing else is opened.
  struct stat named;
  if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) {
    return false;
  }
  const int fd = OpenRetrying(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat held;
  struct stat still;
  // The lock is taken on the file that has the name, and the name is
  // removed only while no live run holds it: the run that made it holds
  // its lock until the file is renamed or removed.
  const bool unheld =
      ::fstat(fd, &held) == 0 && held.st_ino == named.st_ino &&
      held.st_dev == named.st_dev && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::lstat(path.c_str(), &still) == 0 && still.st_ino == held.st_ino &&
      still.st_dev == held.st_dev && ::unlink(path.c_str()) == 0;
  ::close(fd);
  return unheld;
}

void PosixReplacements::SweepLeftovers(const std::string& folder,
                                       const std::string& name) {
  if (unswept_.contains(folder)) return;
  // Housekeeping: a folder that cannot be listed keeps its leftovers.
  if (!folder_names_.HasRead(folder) && !folder_names_.TryRead(folder)) {
    unswept_.insert(folder);
    return;
  }
  std::vector<std::string>& names = folder_names_.TemporaryNames(folder);
  std::erase_if(names, [&](const std::string& entry) {
    const std::optional<pid_t> pid = LeftoverProcess(entry, name);
    if (!pid || *pid == process_) return false;
    if (::kill(*pid, 0) == 0 || errno != ESRCH) return false;
    // A leftover that cannot be removed, or that a live run holds, stays.
    return RemoveUnheld(JoinHostPath(folder, entry));
  });
}

void PosixReplacements::PutInPlace(HostFile file,
                                   const Replacement& replacement) {
  // Removed while its lock is held, as every temporary name is.
  if (replacement.spoiled) {
    ::unlink(replacement.temporary.c_str());
    ::close(file);
    return;
  }
  // The lock that keeps sweeps away lasts while a descriptor of the file
  // is open: a second one holds it through the rename.
  const int lock = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
  if (::close(file) != 0 && errno != EINTR) {
    const int error_number = errno;
    ::unlink(replacement.temporary.c_str());
    if (lock >= 0) ::close(lock);
    RaiseHostFailure(HostOperation::kReadStoreOrClose, error_number);
  }
  // The one step that puts the new file in place of the old.
  const int renamed =
      ::rename(replacement.temporary.c_str(), replacement.target.c_str());
  const int error_number = errno;
  if (renamed != 0) ::unlink(replacement.temporary.c_str());
  if (lock >= 0) ::close(lock);
  if (renamed != 0) RaiseRefusedReplacement(error_number);
  if (replacement.new_name) {
    folder_names_.Add(replacement.folder, replacement.name);
  }
}

bool PosixReplacements::Holds(HostFile file) const {
  return replacements_.contains(file);
}

bool PosixReplacements::BeginStore(HostFile file) {
  const auto replacement = replacements_.find(file);
  if (replacement == replacements_.end()) return false;
  return std::exchange(replacement->second.spoiled, true);
}

void PosixReplacements::EndStore(HostFile file, bool spoiled_before) {
  const auto replacement = replacements_.find(file);
  if (replacement != replacements_.end()) {
    replacement->second.spoiled = spoiled_before;
  }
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
    ::unlink(found->second.temporary.c_str());
    replacements_.erase(found);
  }
}

}  // namespace qav
