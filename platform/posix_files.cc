// The file services of PosixHost.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "platform/posix_host.h"

namespace qav {
namespace {

[[noreturn]] void RaiseFor(HostOperation operation, int error_number) {
  RaiseFailure(FailureFor(operation, error_number));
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

PosixHost::DiskOpen PosixHost::OpenUnderDiskName(const std::string& folder,
                                                 const std::string& name,
                                                 int flags,
                                                 HostOperation operation,
                                                 bool trust_absence) {
  // The exact name is opened first; the folder is read only when the open
  // says the name is missing. A name the map holds but that fails to open
  // has gone since the folder was read: then it is read once more.
  std::optional<std::string> tried;
  std::optional<std::string> candidate = name;
  bool fresh = false;
  if (folder_names_.HasRead(folder)) {
    candidate = folder_names_.Find(folder, name);
    if (!candidate && trust_absence) return {-1, name, false};
    // Absent when read: the exact name is tried all the same, so that the
    // reason of a refusal, or a file made since, is found.
    if (!candidate) candidate = name;
  }
  for (;;) {
    if (candidate && candidate != tried) {
      const int fd = OpenRetrying(JoinHostPath(folder, *candidate), flags);
      if (fd >= 0) return {fd, *candidate, true};
      if (errno != ENOENT) RaiseFor(operation, errno);
      tried = candidate;
    }
    if (fresh) return {-1, candidate.value_or(name), candidate.has_value()};
    folder_names_.Read(folder, operation);
    fresh = true;
    candidate = folder_names_.Find(folder, name);
  }
}

HostFile PosixHost::OpenForReading(std::string_view name) {
  constexpr HostOperation kOperation = HostOperation::kOpenForReading;
  const FolderAndName path = SplitHostPath(HostPathFor(name, drives_));
  const std::string& folder =
      folder_names_.MatchFolderCase(path.folder, kOperation);
  const DiskOpen opened =
      OpenUnderDiskName(folder, path.name, O_RDONLY, kOperation, false);
  if (opened.fd < 0) {
    // A missing file is "not found" only when its folder exists.
    RaiseFor(kOperation, folder_names_.IsFolder(folder) ? ENOENT : ENOTDIR);
  }
  // A folder opens for reading here; as a file to read it is refused.
  if (KindOfOpened(opened.fd, kOperation) == S_IFDIR) {
    ::close(opened.fd);
    RaiseFor(kOperation, EISDIR);
  }
  return opened.fd;
}

HostFile PosixHost::OpenForWriting(std::string_view name) {
  constexpr HostOperation kOperation = HostOperation::kOpenForWriting;
  const FolderAndName path = SplitHostPath(HostPathFor(name, drives_));
  const std::string& folder =
      folder_names_.MatchFolderCase(path.folder, kOperation);
  const DiskOpen opened =
      OpenUnderDiskName(folder, path.name, O_WRONLY, kOperation, true);
  if (opened.fd >= 0) return TakeExisting(opened.fd);
  if (!folder_names_.IsFolder(folder)) RaiseFor(kOperation, ENOTDIR);
  const std::string disk_path = JoinHostPath(folder, opened.name);
  if (opened.listed) {
    // Listed but missing: a link to a missing file creates that file.
    const int fd = OpenRetrying(disk_path, O_WRONLY | O_CREAT, 0666);
    if (fd < 0) RaiseFor(HostOperation::kCreate, errno);
    return TakeExisting(fd);
  }
  const int fd = OpenRetrying(disk_path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0 && errno == EEXIST) {
    // Made by something else since the folder was read: rewritten as any
    // existing file.
    const int existing = OpenRetrying(disk_path, O_WRONLY | O_CREAT, 0666);
    if (existing < 0) RaiseFor(HostOperation::kCreate, errno);
    return TakeExisting(existing);
  }
  if (fd < 0) RaiseFor(HostOperation::kCreate, errno);
  folder_names_.Add(folder, opened.name);
  // Created empty by this open: a regular file with nothing to cut.
  uncut_.insert(fd);
  return fd;
}

HostFile PosixHost::TakeExisting(int fd) {
  // Only a regular file has a length to cut; a device takes bytes as is.
  if (KindOfOpened(fd, HostOperation::kOpenForWriting) != S_IFREG) {
    uncut_.insert(fd);
  }
  return fd;
}

std::size_t PosixHost::ReadBlock(HostFile file, char* buffer,
                                 std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(file, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) RaiseFor(HostOperation::kTransfer, errno);
  }
}

void PosixHost::CutToZeroLength(HostFile file) {
  if (uncut_.contains(file)) return;
  while (::ftruncate(file, 0) != 0) {
    if (errno != EINTR) RaiseFor(HostOperation::kTransfer, errno);
  }
}

void PosixHost::StoreBlock(HostFile file, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(file, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) RaiseFor(HostOperation::kTransfer, errno);
    // A disk that takes no byte at all is full.
    if (put == 0) RaiseFor(HostOperation::kTransfer, ENOSPC);
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

void PosixHost::Close(HostFile file) {
  uncut_.erase(file);
  // After close() the descriptor is gone whatever it reports, EINTR too.
  if (::close(file) != 0 && errno != EINTR) {
    RaiseFor(HostOperation::kTransfer, errno);
  }
}

void PosixHost::Release(HostFile file) noexcept {
  uncut_.erase(file);
  ::close(file);
}

}  // namespace qav
