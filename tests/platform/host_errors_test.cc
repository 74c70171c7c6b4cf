#include "platform/host_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/failures.h"

namespace qav {
namespace {

TEST(HostErrorsTest, EachOperationMapsRefusalsToItsOwnFailures) {
  using enum FailureNumber;
  using enum HostOperation;
  struct Case {
    HostOperation operation;
    int error_number;
    FailureNumber failure;
  };
  // clang-format off
  const Case cases[] = {
      // operation        errno         failure
      {kOpenForReading,   ENOENT,       kFileNotFound},
      {kOpenForReading,   ENOTDIR,      kPathNotFound},
      {kOpenForReading,   EISDIR,       kPathFileAccessError},
      {kOpenForReading,   EACCES,       kPathFileAccessError},
      {kOpenForReading,   EBUSY,        kPermissionDenied},
      {kOpenForReading,   EMFILE,       kFileNotFound},
      {kOpenForReading,   ENAMETOOLONG, kBadFileName},
      {kOpenForReading,   EINVAL,       kFileNotFound},
      {kOpenForWriting,   ENOENT,       kPathNotFound},
      {kOpenForWriting,   EROFS,        kPermissionDenied},
      {kOpenForWriting,   EMFILE,       kTooManyFiles},
      {kOpenForWriting,   EINVAL,       kTooManyFiles},
      {kCreate,           ENOSPC,       kTooManyFiles},
      {kCreate,           EACCES,       kPathFileAccessError},
      {kTransfer,         ENOSPC,       kDiskFull},
      {kTransfer,         EDQUOT,       kDiskFull},
      {kTransfer,         EFBIG,        kDiskFull},
      {kTransfer,         EIO,          kDeviceIoError},
      {kTransfer,         ENOMEDIUM,    kDiskNotReady},
      {kTransfer,         EMEDIUMTYPE,  kDiskMediaError},
      {kTransfer,         ENXIO,        kDeviceUnavailable},
      {kTransfer,         EAGAIN,       kPermissionDenied},
      {kTransfer,         EBADF,        kPathFileAccessError},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("operation " + std::to_string(static_cast<int>(c.operation)) +
                 ", errno " + std::to_string(c.error_number));
    EXPECT_EQ(FailureFor(c.operation, c.error_number), c.failure);
  }
}

}  // namespace
}  // namespace qav
