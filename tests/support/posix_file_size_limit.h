// SPDX-License-Identifier: MIT
// A disk that takes too few bytes, on POSIX: the file size limit lowered
// for a while.
#ifndef QAV_TESTS_SUPPORT_POSIX_FILE_SIZE_LIMIT_H_
#define QAV_TESTS_SUPPORT_POSIX_FILE_SIZE_LIMIT_H_

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

namespace qav {

// For its lifetime the file size limit makes the disk take fewer bytes
// than given, and then none.
class SmallFileSizeLimit final {
 public:
  SmallFileSizeLimit() : saved_signal_(::signal(SIGXFSZ, SIG_IGN)) {
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
    rlimit small = saved_;
    small.rlim_cur = 8;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  SmallFileSizeLimit(const SmallFileSizeLimit&) = delete;
  SmallFileSizeLimit& operator=(const SmallFileSizeLimit&) = delete;
  ~SmallFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, saved_signal_);
  }

 private:
  rlimit saved_{};
  sighandler_t saved_signal_;
};

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_POSIX_FILE_SIZE_LIMIT_H_
