// The whole replacement of files by PosixHost: a file is written under a
// temporary name in its own folder and renamed over the old one at its
// close; what may not be replaced is opened in place (posix_files.cc).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "platform/posix_host.h"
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

HostFile PosixHost::OpenExistingForReplacing(const std::string& folder,
                                             const DiskEntry& entry) {
  const std::string path = JoinHostPath(folder, entry.name);
  const struct stat& info = entry.info;
  // Only a plain file with no second name can be replaced; only its
  // attributes are worth the look.
  const bool attributes = S_ISREG(info.st_mode) && info.st_nlink <= 1 &&
                          HasExtendedAttributes(path);
  const Rewrite rewrite = RewriteFor(
      {info.st_mode, info.st_nlink, info.st_uid, info.st_gid, attributes},
      runner_);
  // Refused for writing (read-only, a read-only file system, ...): the
  // open in place gives the refusal exactly as writing in place would.
  if (rewrite == Rewrite::kInPlace ||
      ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return OpenInPlace(folder, entry.name, false);
  }
  SweepLeftovers(folder, entry.name);
  const mode_t mode = info.st_mode & 07777;
  const int fd = CreateTemporary(folder, entry.name, mode);
  if (fd < 0) {
    if (RefusesTemporaryName(-fd)) {
      return OpenInPlace(folder, entry.name, false);
    }
    RaiseHostFailure(HostOperation::kCreate, -fd);
  }
  const bool owner_kept = rewrite == Rewrite::kReplace ||
                          ::fchown(fd, info.st_uid, info.st_gid) == 0;
  const bool mode_kept =
      owner_kept && (!NeedsModeSet(mode, umask_) || ::fchmod(fd, mode) == 0);
  if (mode_kept) return fd;
  // What the user set up on the old file cannot be carried over.
  Release(fd);
  return OpenInPlace(folder, entry.name, false);
}

int PosixHost::CreateTemporary(const std::string& folder,
                               const std::string& name, mode_t mode) {
  const std::string target = JoinHostPath(folder, name);
  const std::string temporary = TemporaryPathFor(target, process_);
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  int fd = OpenRetrying(temporary, flags, mode);
  // Only a run of this process id, which has ended, can have left it.
  if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0) {
    fd = OpenRetrying(temporary, flags, mode);
  }
  if (fd < 0) return -errno;
  replacements_[fd] = {temporary, target, folder, name};
  not_cut_.insert(fd);  // new and empty
  return fd;
}

void PosixHost::SweepLeftovers(const std::string& folder,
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
    // A leftover that cannot be removed stays for a later run.
    ::unlink(JoinHostPath(folder, entry).c_str());
    return true;
  });
}

void PosixHost::PutInPlace(HostFile file, const Replacement& replacement) {
  if (replacement.spoiled) {
    ::close(file);
    ::unlink(replacement.temporary.c_str());
    return;
  }
  if (::close(file) != 0 && errno != EINTR) {
    const int error_number = errno;
    ::unlink(replacement.temporary.c_str());
    RaiseHostFailure(HostOperation::kTransfer, error_number);
  }
  // The one step that puts the new file in place of the old.
  if (::rename(replacement.temporary.c_str(), replacement.target.c_str()) !=
      0) {
    const int error_number = errno;
    ::unlink(replacement.temporary.c_str());
    RaiseRefusedReplacement(error_number);
  }
  if (replacement.new_name) {
    folder_names_.Add(replacement.folder, replacement.name);
  }
}

}  // namespace qav
