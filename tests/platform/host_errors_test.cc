// SPDX-License-Identifier: MIT
#include "platform/host_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <optional>
#include <string>

#include "failure/failure_report.h"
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
      {kReadStoreOrClose, ENOSPC,       kDiskFull},
      {kReadStoreOrClose, EDQUOT,       kDiskFull},
      {kReadStoreOrClose, EFBIG,        kDiskFull},
      {kReadStoreOrClose, EIO,          kDeviceIoError},
      {kReadStoreOrClose, ENOMEDIUM,    kDiskNotReady},
      {kReadStoreOrClose, EMEDIUMTYPE,  kDiskMediaError},
      {kReadStoreOrClose, ENXIO,        kDeviceUnavailable},
      {kReadStoreOrClose, EAGAIN,       kPermissionDenied},
      {kReadStoreOrClose, EBADF,        kPathFileAccessError},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("operation " + std::to_string(static_cast<int>(c.operation)) +
                 ", errno " + std::to_string(c.error_number));
    EXPECT_EQ(FailureFor(c.operation, c.error_number), c.failure);
  }
}

// The text is the "C" locale's, whatever locale the process has set.
TEST(HostErrorsTest, TheHostsTextIsTheCLocales) {
  const char* const saved = std::setlocale(LC_ALL, nullptr);
  const std::string restore = saved == nullptr ? "C" : saved;
  for (const char* locale : {"C", "C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
    SCOPED_TRACE(locale);
    std::setlocale(LC_ALL, locale);  // a locale that is missing leaves it
    EXPECT_EQ(HostErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(HostErrorText(ENOSPC), "No space left on device");
    EXPECT_EQ(HostErrorText(EACCES), "Permission denied");
  }
  std::setlocale(LC_ALL, restore.c_str());
}

TEST(HostErrorsTest, RaisingARefusalCarriesItsErrorAndText) {
  const std::optional<Failure> failure = RaisedBy(
      [] { RaiseHostFailure(HostOperation::kReadStoreOrClose, ENOSPC); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->number(), FailureNumber::kDiskFull);
  EXPECT_EQ(failure->context().error_number, ENOSPC);
  EXPECT_EQ(FailureDiagnostic(*failure), "qav40: No space left on device\n");
}

}  // namespace
}  // namespace qav
