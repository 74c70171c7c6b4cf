// SPDX-License-Identifier: MIT
#include <windows.h>

#include <array>
#include <cerrno>

#include "tests/support/native_error_code.h"

namespace qav {
namespace {

struct CodeRow {
  int error_number;
  DWORD code;
};

// clang-format off
constexpr std::array<CodeRow, 21> kCodes = {{
    {ENOENT,       ERROR_FILE_NOT_FOUND},
    {ENOTDIR,      ERROR_PATH_NOT_FOUND},
    {EEXIST,       ERROR_FILE_EXISTS},
    {ELOOP,        ERROR_CANT_RESOLVE_FILENAME},
    {EISDIR,       ERROR_ACCESS_DENIED},
    {EACCES,       ERROR_ACCESS_DENIED},
    {EPERM,        ERROR_ACCESS_DENIED},
    {EBUSY,        ERROR_SHARING_VIOLATION},
    {ETXTBSY,      ERROR_SHARING_VIOLATION},
    {EAGAIN,       ERROR_LOCK_VIOLATION},
    {EROFS,        ERROR_WRITE_PROTECT},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ENOSPC,       ERROR_DISK_FULL},
    {EFBIG,        ERROR_HANDLE_DISK_FULL},
    {EMFILE,       ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE,       ERROR_TOO_MANY_OPEN_FILES},
    {ENOMEM,       ERROR_NOT_ENOUGH_MEMORY},
    {EIO,          ERROR_IO_DEVICE},
    {ENXIO,        ERROR_DEV_NOT_EXIST},
    {ENODEV,       ERROR_BAD_UNIT},
    {EINVAL,       ERROR_INVALID_PARAMETER},
}};
// clang-format on

}  // namespace

int NativeErrorCode(int error_number) {
  for (const CodeRow& row : kCodes) {
    if (row.error_number == error_number) return static_cast<int>(row.code);
  }
  return error_number;
}

}  // namespace qav
