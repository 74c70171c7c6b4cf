// SPDX-License-Identifier: MIT
// The Windows host's error codes (platform/win32_errors.cc): the failure
// each maps to, and the host's English text for it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <string>

#include "failure/failure.h"
#include "platform/host_errors.h"

namespace qav {
namespace {

TEST(Win32ErrorsTest, CodesMapToFailuresWithTheHostsEnglishText) {
  struct Case {
    DWORD code;
    HostOperation operation;
    FailureNumber failure;
  };
  using enum FailureNumber;
  // clang-format off
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND,      HostOperation::kOpenForReading,   kFileNotFound},
      {ERROR_PATH_NOT_FOUND,      HostOperation::kOpenForReading,   kPathNotFound},
      {ERROR_ACCESS_DENIED,       HostOperation::kOpenForWriting,   kPathFileAccessError},
      {ERROR_CANNOT_MAKE,         HostOperation::kOpenForReading,   kPathFileAccessError},
      {ERROR_CANNOT_MAKE,         HostOperation::kOpenForWriting,   kTooManyFiles},
      {ERROR_CANNOT_MAKE,         HostOperation::kCreate,           kTooManyFiles},
      {ERROR_SHARING_VIOLATION,   HostOperation::kReadStoreOrClose, kPermissionDenied},
      {ERROR_LOCK_VIOLATION,      HostOperation::kReadStoreOrClose, kPermissionDenied},
      {ERROR_DISK_FULL,           HostOperation::kReadStoreOrClose, kDiskFull},
      {ERROR_DISK_FULL,           HostOperation::kCreate,           kTooManyFiles},
      {ERROR_TOO_MANY_OPEN_FILES, HostOperation::kOpenForWriting,   kTooManyFiles},
      {ERROR_INVALID_NAME,        HostOperation::kOpenForReading,   kBadFileName},
      {ERROR_NOT_READY,           HostOperation::kReadStoreOrClose, kDiskNotReady},
      {ERROR_WRITE_PROTECT,       HostOperation::kReadStoreOrClose, kPermissionDenied},
      {ERROR_CRC,                 HostOperation::kReadStoreOrClose, kDeviceIoError},
      {ERROR_WRITE_FAULT,         HostOperation::kReadStoreOrClose, kDeviceFault},
      {ERROR_INVALID_DRIVE,       HostOperation::kOpenForReading,   kDeviceUnavailable},
      {ERROR_INVALID_HANDLE,      HostOperation::kOpenForReading,   kFileNotFound},
      {ERROR_INVALID_HANDLE,      HostOperation::kReadStoreOrClose, kPathFileAccessError},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(FailureFor(c.operation, static_cast<int>(c.code)), c.failure);
  }
  const std::string text = HostErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  EXPECT_TRUE(std::isupper(static_cast<unsigned char>(text[0]))) << text;
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  EXPECT_NE(text.back(), '.');
  EXPECT_NE(text, HostErrorText(ERROR_ACCESS_DENIED));
}

}  // namespace
}  // namespace qav
