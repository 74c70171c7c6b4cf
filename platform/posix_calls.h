// SPDX-License-Identifier: MIT
// How the POSIX host makes and reads its system calls, beside the
// translation of a refusal into a failure (`FailureFor`).
#ifndef QAV_PLATFORM_POSIX_CALLS_H_
#define QAV_PLATFORM_POSIX_CALLS_H_

#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>
#include <string>

namespace qav {

// Whether a look-up refused with `error_number` found nothing there: the
// entry is missing, or a folder on its path is missing or no folder.
inline bool IsMissing(int error_number) {
  return error_number == ENOENT || error_number == ENOTDIR;
}

// open(2) of `path`, never as the controlling terminal and closed on exec,
// tried again when a signal cut it short.
inline int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// openat(2) of `name` in the folder `at`, as `OpenRetrying` opens.
inline int OpenAtRetrying(int at, const std::string& name, int flags,
                          mode_t mode = 0) {
  int fd;
  do {
    fd = ::openat(at, name.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Takes back the O_NONBLOCK a file was opened with, so that reading and
// writing it wait as they do for any file; false with errno set when the
// host refuses.
inline bool ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace qav

#endif  // QAV_PLATFORM_POSIX_CALLS_H_
