// The file services of PosixHost.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "platform/posix_host.h"
#include "platform/whole_replacement.h"

namespace qav {
namespace {

[[noreturn]] void RaiseFor(HostOperation operation, int error_number) {
  RaiseHostFailure(operation, error_number);
}

// Whether `path` is a folder: false when it is missing, or is something
// else. Any other refusal of the check is a failure of `operation`, which
// the check serves.
bool IsDirectory(const std::string& path, HostOperation operation) {
  struct stat info;
  if (::stat(path.empty() ? "." : path.c_str(), &info) == 0) {
    return S_ISDIR(info.st_mode);
  }
  if (errno == ENOENT || errno == ENOTDIR) return false;
  RaiseFor(operation, errno);
}

std::string JoinPath(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

// Errors of creating the temporary name that creating the file under its
// own name need not meet: the folder refuses new names to us, or the
// longer name is too long.
bool RefusesTemporaryName(int error_number) {
  return error_number == EACCES || error_number == EPERM ||
         error_number == ENAMETOOLONG || error_number == EEXIST;
}

// Whether the file carries extended attributes. A file whose attributes
// cannot be listed counts as carrying some: it is then written in place.
bool HasExtendedAttributes(const std::string& path) {
  const ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
  // A file gone since its look-up (replaced by another run) has none.
  if (size < 0) return errno != ENOTSUP && errno != ENOENT;
  return size > 0;
}

// The temporary names in `folder`, the leftovers of runs among them. A
// folder that cannot be read has none to offer.
std::vector<std::string> ListTemporaryNames(const std::string& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(
      ::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (entry->d_name[0] == '.' &&
        std::string_view(entry->d_name).find(kTemporaryMark) !=
            std::string_view::npos) {
      names.emplace_back(entry->d_name);
    }
  }
  return names;
}

// A missing file is "not found" only when the folder it should be in exists;
// either way the host's reason is that of the missing entry.
[[noreturn]] void RaiseMissing(const std::string& path,
                               HostOperation operation) {
  const bool in_folder = IsDirectory(ParentOf(path), operation);
  const std::string text = HostErrorText(ENOENT);
  RaiseFailure(FailureFor(operation, in_folder ? ENOENT : ENOTDIR),
               HostError{ENOENT, text});
}

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The kind of a file just opened. A refused status check is a failure of
// the open: the file is closed again and nothing is done with it.
mode_t KindOfOpened(int fd, HostOperation operation) {
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int error_number = errno;
    ::close(fd);
    RaiseFor(operation, error_number);
  }
  return info.st_mode & S_IFMT;
}

}  // namespace

HostFile PosixHost::OpenForReading(std::string_view name) {
  const std::string path = MatchExistingCase(HostPathFor(name, drives_),
                                             HostOperation::kOpenForReading);
  const int fd = OpenRetrying(path, O_RDONLY);
  if (fd < 0) {
    if (errno == ENOENT) RaiseMissing(path, HostOperation::kOpenForReading);
    RaiseFor(HostOperation::kOpenForReading, errno);
  }
  // A folder opens for reading here; as a file to read it is refused.
  if (KindOfOpened(fd, HostOperation::kOpenForReading) == S_IFDIR) {
    ::close(fd);
    RaiseFor(HostOperation::kOpenForReading, EISDIR);
  }
  return fd;
}

HostFile PosixHost::OpenForWriting(std::string_view name) {
  const std::string host_path = HostPathFor(name, drives_);
  const std::string path =
      MatchExistingCase(host_path, HostOperation::kOpenForWriting);
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0) {
    return OpenExistingForReplacing(host_path, path, info);
  }
  if (errno != ENOENT) RaiseFor(HostOperation::kOpenForWriting, errno);
  if (!IsDirectory(ParentOf(path), HostOperation::kOpenForWriting)) {
    RaiseMissing(path, HostOperation::kOpenForWriting);
  }
  SweepLeftovers(path);
  const int fd = CreateTemporary(path, 0666);
  if (fd >= 0) return fd;
  // A name the folder does not take in the temporary form is created as
  // it is, which refuses it for the reason the folder gives.
  if (RefusesTemporaryName(-fd)) return OpenInPlace(host_path, path);
  RaiseFor(HostOperation::kCreate, -fd);
}

HostFile PosixHost::OpenExistingForReplacing(const std::string& host_path,
                                             const std::string& path,
                                             const struct stat& info) {
  const Rewrite rewrite = RewriteFor({info.st_mode, info.st_nlink, info.st_uid,
                                      info.st_gid, HasExtendedAttributes(path)},
                                     {::geteuid(), ::getegid()});
  // Refused for writing (read-only, a read-only file system, ...): the
  // open in place gives the refusal exactly as writing in place would.
  if (rewrite == Rewrite::kInPlace ||
      ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return OpenInPlace(host_path, path);
  }
  SweepLeftovers(path);
  const mode_t mode = info.st_mode & 07777;
  const int fd = CreateTemporary(path, mode);
  if (fd < 0) {
    if (RefusesTemporaryName(-fd)) return OpenInPlace(host_path, path);
    RaiseFor(HostOperation::kCreate, -fd);
  }
  const bool owner_kept = rewrite == Rewrite::kReplace ||
                          ::fchown(fd, info.st_uid, info.st_gid) == 0;
  const bool mode_kept =
      owner_kept && (!NeedsModeSet(mode, umask_) || ::fchmod(fd, mode) == 0);
  if (mode_kept) return fd;
  // What the user set up on the old file cannot be carried over.
  Release(fd);
  return OpenInPlace(host_path, path);
}

int PosixHost::CreateTemporary(const std::string& path, mode_t mode) {
  const std::string temporary = TemporaryPathFor(path, ::getpid());
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  int fd = OpenRetrying(temporary, flags, mode);
  // Only a run of this process id, which has ended, can have left it.
  if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0) {
    fd = OpenRetrying(temporary, flags, mode);
  }
  if (fd < 0) return -errno;
  replacements_[fd] = {temporary, path};
  not_cut_.insert(fd);  // new and empty
  return fd;
}

HostFile PosixHost::OpenInPlace(const std::string& host_path,
                                std::string path) {
  int fd = OpenRetrying(path, O_WRONLY);
  if (fd < 0) {
    if (errno != ENOENT) RaiseFor(HostOperation::kOpenForWriting, errno);
    // Missing now: it may have gone since the look-up, so the name is
    // looked up again; a link to a missing file creates that file.
    path = MatchExistingCase(host_path, HostOperation::kOpenForWriting);
    if (!IsDirectory(ParentOf(path), HostOperation::kOpenForWriting)) {
      RaiseMissing(path, HostOperation::kOpenForWriting);
    }
    fd = OpenRetrying(path, O_WRONLY | O_CREAT, 0666);
    if (fd < 0) RaiseFor(HostOperation::kCreate, errno);
  }
  // Only a regular file has a length to cut; a device takes bytes as is.
  if (KindOfOpened(fd, HostOperation::kOpenForWriting) != S_IFREG) {
    not_cut_.insert(fd);
  }
  SweepLeftovers(path);
  return fd;
}

void PosixHost::SweepLeftovers(const std::string& path) {
  const std::string folder = ParentOf(path);
  auto listed = leftovers_.find(folder);
  if (listed == leftovers_.end()) {
    listed = leftovers_.emplace(folder, ListTemporaryNames(folder)).first;
  }
  const std::string_view file_name = LastComponentOf(path);
  std::vector<std::string>& names = listed->second;
  std::erase_if(names, [&](const std::string& entry) {
    const std::optional<pid_t> pid = LeftoverProcess(entry, file_name);
    if (!pid || *pid == ::getpid()) return false;
    if (::kill(*pid, 0) == 0 || errno != ESRCH) return false;
    // Housekeeping: a leftover that cannot be removed stays for a later run.
    ::unlink(JoinPath(folder, entry).c_str());
    return true;
  });
}

std::size_t PosixHost::ReadBlock(HostFile file, char* buffer,
                                 std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(file, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) RaiseFor(HostOperation::kTransfer, errno);
  }
}

std::size_t PosixHost::ReadBlockAt(HostFile file, std::uint64_t offset,
                                   char* buffer, std::size_t size) noexcept {
  for (;;) {
    const ssize_t got = ::pread(file, buffer, size, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

void PosixHost::CutToZeroLength(HostFile file) {
  if (not_cut_.contains(file)) return;
  while (::ftruncate(file, 0) != 0) {
    if (errno != EINTR) RaiseFor(HostOperation::kTransfer, errno);
  }
}

void PosixHost::StoreBlock(HostFile file, const char* data, std::size_t size) {
  // A replacement whose bytes were refused is never put in place: marked
  // spoiled until every byte is stored.
  const auto replacement = replacements_.find(file);
  const bool spoiled_before =
      replacement != replacements_.end() && replacement->second.spoiled;
  if (replacement != replacements_.end()) replacement->second.spoiled = true;
  while (size > 0) {
    const ssize_t put = ::write(file, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) RaiseFor(HostOperation::kTransfer, errno);
    // A disk that takes no byte at all is full.
    if (put == 0) RaiseFor(HostOperation::kTransfer, ENOSPC);
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  if (replacement != replacements_.end()) {
    replacement->second.spoiled = spoiled_before;
  }
}

void PosixHost::Close(HostFile file) {
  not_cut_.erase(file);
  const auto found = replacements_.find(file);
  if (found == replacements_.end()) {
    // After close() the descriptor is gone whatever it reports, EINTR too.
    if (::close(file) != 0 && errno != EINTR) {
      RaiseFor(HostOperation::kTransfer, errno);
    }
    return;
  }
  const Replacement replacement = std::move(found->second);
  replacements_.erase(found);
  if (replacement.spoiled) {
    ::close(file);
    ::unlink(replacement.temporary.c_str());
    return;
  }
  if (::close(file) != 0 && errno != EINTR) {
    const int error_number = errno;
    ::unlink(replacement.temporary.c_str());
    RaiseFor(HostOperation::kTransfer, error_number);
  }
  // The one step that puts the new file in place of the old.
  if (::rename(replacement.temporary.c_str(), replacement.target.c_str()) !=
      0) {
    const int error_number = errno;
    ::unlink(replacement.temporary.c_str());
    RaiseFor(HostOperation::kTransfer, error_number);
  }
}

void PosixHost::Release(HostFile file) noexcept {
  not_cut_.erase(file);
  ::close(file);
  const auto found = replacements_.find(file);
  if (found == replacements_.end()) return;
  ::unlink(found->second.temporary.c_str());
  replacements_.erase(found);
}

}  // namespace qav
