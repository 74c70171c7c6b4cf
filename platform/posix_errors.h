// What the POSIX host reads from an errno itself, beside its translation
// into a failure (`FailureFor`).
#ifndef QAV_PLATFORM_POSIX_ERRORS_H_
#define QAV_PLATFORM_POSIX_ERRORS_H_

#include <cerrno>

namespace qav {

// Whether a look-up refused with `error_number` found nothing there: the
// entry is missing, or a folder on its path is missing or no folder.
inline bool IsMissing(int error_number) {
  return error_number == ENOENT || error_number == ENOTDIR;
}

}  // namespace qav

#endif  // QAV_PLATFORM_POSIX_ERRORS_H_
