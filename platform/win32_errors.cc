// SPDX-License-Identifier: MIT
// The Windows host's refusals: each GetLastError code's failure, for the
// operation it served, and the host's English text for it.
#include <windows.h>

#include <array>
#include <string>

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "platform/win32_text.h"

namespace qav {
namespace {

using enum FailureNumber;

// Codes not listed fall to the last row's failure for each operation.
// clang-format off
constexpr std::array<HostErrorRow, 33> kErrorRows = {{
    // GetLastError                  open to read          open to write         create                read/store/close
    {ERROR_FILE_NOT_FOUND,           kFileNotFound,        kPathNotFound,        kPathNotFound,        kPathFileAccessError},
    {ERROR_PATH_NOT_FOUND,           kPathNotFound,        kPathNotFound,        kPathNotFound,        kPathFileAccessError},
    {ERROR_BAD_NETPATH,              kPathNotFound,        kPathNotFound,        kPathNotFound,        kPathFileAccessError},
    {ERROR_BAD_NET_NAME,             kPathNotFound,        kPathNotFound,        kPathNotFound,        kPathFileAccessError},
    {ERROR_CANT_RESOLVE_FILENAME,    kPathNotFound,        kPathNotFound,        kPathNotFound,        kPathFileAccessError},
    {ERROR_DIRECTORY,                kPathNotFound,        kPathNotFound,        kPathNotFound,        kPathFileAccessError},
    {ERROR_ACCESS_DENIED,            kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError},
    {ERROR_CANNOT_MAKE,              kPathFileAccessError, kTooManyFiles,        kTooManyFiles,        kPathFileAccessError},
    {ERROR_SHARING_VIOLATION,        kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kPermissionDenied},
    {ERROR_LOCK_VIOLATION,           kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kPermissionDenied},
    {ERROR_UNABLE_TO_REMOVE_REPLACED, kPermissionDenied,   kPermissionDenied,    kPermissionDenied,    kPermissionDenied},
    {ERROR_WRITE_PROTECT,            kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kPermissionDenied},
    {ERROR_INVALID_NAME,             kBadFileName,         kBadFileName,         kBadFileName,         kPathFileAccessError},
    {ERROR_BAD_PATHNAME,             kBadFileName,         kBadFileName,         kBadFileName,         kPathFileAccessError},
    {ERROR_FILENAME_EXCED_RANGE,     kBadFileName,         kBadFileName,         kBadFileName,         kPathFileAccessError},
    {ERROR_DISK_FULL,                kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kDiskFull},
    {ERROR_HANDLE_DISK_FULL,         kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kDiskFull},
    {ERROR_TOO_MANY_OPEN_FILES,      kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kTooManyFiles},
    {ERROR_NOT_ENOUGH_MEMORY,        kOutOfMemory,         kOutOfMemory,         kOutOfMemory,         kOutOfMemory},
    {ERROR_OUTOFMEMORY,              kOutOfMemory,         kOutOfMemory,         kOutOfMemory,         kOutOfMemory},
    {ERROR_INVALID_DRIVE,            kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable},
    {ERROR_BAD_UNIT,                 kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable},
    {ERROR_DEV_NOT_EXIST,            kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable},
    {ERROR_NOT_READY,                kDiskNotReady,        kDiskNotReady,        kDiskNotReady,        kDiskNotReady},
    {ERROR_NOT_DOS_DISK,             kDiskMediaError,      kDiskMediaError,      kDiskMediaError,      kDiskMediaError},
    {ERROR_WRONG_DISK,               kDiskMediaError,      kDiskMediaError,      kDiskMediaError,      kDiskMediaError},
    {ERROR_WRITE_FAULT,              kDeviceFault,         kDeviceFault,         kDeviceFault,         kDeviceFault},
    {ERROR_READ_FAULT,               kDeviceIoError,       kDeviceIoError,       kDeviceIoError,       kDeviceIoError},
    {ERROR_CRC,                      kDeviceIoError,       kDeviceIoError,       kDeviceIoError,       kDeviceIoError},
    {ERROR_SECTOR_NOT_FOUND,         kDeviceIoError,       kDeviceIoError,       kDeviceIoError,       kDeviceIoError},
    {ERROR_GEN_FAILURE,              kDeviceIoError,       kDeviceIoError,       kDeviceIoError,       kDeviceIoError},
    {ERROR_IO_DEVICE,                kDeviceIoError,       kDeviceIoError,       kDeviceIoError,       kDeviceIoError},
    {ERROR_SUCCESS,                  kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kPathFileAccessError},
}};
// clang-format on

}  // namespace

std::span<const HostErrorRow> HostErrorTable() { return kErrorRows; }

std::string HostErrorText(int error_number) {
  const auto code = static_cast<DWORD>(error_number);
  constexpr DWORD kFlags =
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  std::array<wchar_t, 512> wide{};
  DWORD size = ::FormatMessageW(kFlags, nullptr, code,
                                MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                wide.data(), wide.size(), nullptr);
  // A system with no English messages gives its own language's.
  if (size == 0) {
    size = ::FormatMessageW(kFlags, nullptr, code, 0, wide.data(), wide.size(),
                            nullptr);
  }
  if (size == 0) return "host error " + std::to_string(code);
  // The text ends in a line end, and often a full stop: neither is kept.
  while (size > 0 && (wide[size - 1] == L'\r' || wide[size - 1] == L'\n' ||
                      wide[size - 1] == L' ' || wide[size - 1] == L'.')) {
    --size;
  }
  return CodePageFromWide(CP_UTF8, std::wstring_view(wide.data(), size));
}

}  // namespace qav
