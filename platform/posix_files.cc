// The file services of PosixHost.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "platform/posix_host.h"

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

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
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
  std::string path =
      MatchExistingCase(host_path, HostOperation::kOpenForWriting);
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
  not_cut_.erase(file);
  // After close() the descriptor is gone whatever it reports, EINTR too.
  if (::close(file) != 0 && errno != EINTR) {
    RaiseFor(HostOperation::kTransfer, errno);
  }
}

void PosixHost::Release(HostFile file) noexcept {
  not_cut_.erase(file);
  ::close(file);
}

}  // namespace qav
