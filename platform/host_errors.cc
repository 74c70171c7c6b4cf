#include "platform/host_errors.h"

#include <locale.h>
#include <string.h>

#include <array>
#include <cerrno>

namespace qav {
namespace {

using enum FailureNumber;

struct ErrorRow {
  int error_number;
  FailureNumber open_for_reading;
  FailureNumber open_for_writing;
  FailureNumber create;
  FailureNumber transfer;
};

// Errors not listed fall to the last column's default of each operation.
// clang-format off
constexpr std::array<ErrorRow, 22> kErrorRows = {{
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
}};
// clang-format on

constexpr ErrorRow kOtherError = {0, kFileNotFound, kTooManyFiles,
                                  kTooManyFiles, kPathFileAccessError};

FailureNumber Column(const ErrorRow& row, HostOperation operation) {
  switch (operation) {
    case HostOperation::kOpenForReading:
      return row.open_for_reading;
    case HostOperation::kOpenForWriting:
      return row.open_for_writing;
    case HostOperation::kCreate:
      return row.create;
    case HostOperation::kTransfer:
      return row.transfer;
  }
  return row.transfer;
}

}  // namespace

FailureNumber FailureFor(HostOperation operation, int error_number) {
  for (const ErrorRow& row : kErrorRows) {
    if (row.error_number == error_number) return Column(row, operation);
  }
  return Column(kOtherError, operation);
}

std::string HostErrorText(int error_number) {
  static const locale_t c_locale =
      ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (c_locale == static_cast<locale_t>(nullptr)) {
    return "host error " + std::to_string(error_number);
  }
  return ::strerror_l(error_number, c_locale);
}

void RaiseHostFailure(HostOperation operation, int error_number) {
  const std::string text = HostErrorText(error_number);
  RaiseFailure(FailureFor(operation, error_number),
               HostError{error_number, text});
}

}  // namespace qav
