// SPDX-License-Identifier: MIT
// The POSIX host's refusals: each errno's failure, and its text.
#include <locale.h>
#include <string.h>

#include <array>
#include <cerrno>
#include <string>

#include "platform/host_errors.h"

namespace qav {
namespace {

using enum FailureNumber;

// Errors not listed fall to the last row, the failure of each operation for
// any other refusal.
// clang-format off
constexpr std::array<HostErrorRow, 23> kErrorRows = {{
    // errno       open to read          open to write         create                read/store/close
    {ENOENT,       kFileNotFound,        kPathNotFound,        kPathNotFound,        kPathFileAccessError},
    {ENOTDIR,      kPathNotFound,        kPathNotFound,        kPathNotFound,        kPathFileAccessError},
    {ELOOP,        kPathNotFound,        kPathNotFound,        kPathNotFound,        kPathFileAccessError},
    {EISDIR,       kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError},
    {EACCES,       kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError},
    {EPERM,        kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError},
    {EBUSY,        kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kPermissionDenied},
    {ETXTBSY,      kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kPermissionDenied},
    {EAGAIN,       kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kPermissionDenied},
    {EROFS,        kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kPermissionDenied},
    {ENAMETOOLONG, kBadFileName,         kBadFileName,         kBadFileName,         kPathFileAccessError},
    {ENOSPC,       kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kDiskFull},
    {EDQUOT,       kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kDiskFull},
    {EFBIG,        kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kDiskFull},
    {EMFILE,       kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kTooManyFiles},
    {ENFILE,       kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kTooManyFiles},
    {ENOMEM,       kOutOfMemory,         kOutOfMemory,         kOutOfMemory,         kOutOfMemory},
    {EIO,          kDeviceIoError,       kDeviceIoError,       kDeviceIoError,       kDeviceIoError},
    {ENOMEDIUM,    kDiskNotReady,        kDiskNotReady,        kDiskNotReady,        kDiskNotReady},
    {EMEDIUMTYPE,  kDiskMediaError,      kDiskMediaError,      kDiskMediaError,      kDiskMediaError},
    {ENXIO,        kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable},
    {ENODEV,       kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable},
    {0,            kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kPathFileAccessError},
}};
// clang-format on

}  // namespace

std::span<const HostErrorRow> HostErrorTable() { return kErrorRows; }

std::string HostErrorText(int error_number) {
  static const locale_t c_locale =
      ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (c_locale == static_cast<locale_t>(nullptr)) {
    return "host error " + std::to_string(error_number);
  }
  return ::strerror_l(error_number, c_locale);
}

}  // namespace qav
