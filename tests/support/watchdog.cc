// SPDX-License-Identifier: MIT
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace qav {

Watchdog::Watchdog(std::chrono::seconds limit, std::string waiting_for) {
  const ::testing::TestInfo* test =
      ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test == nullptr ? "a test"
                                     : std::string(test->test_suite_name()) +
                                           "." + test->name();
  thread_ = std::thread([this, limit, name = std::move(name),
                         waiting_for = std::move(waiting_for)] {
    std::unique_lock lock(mutex_);
    if (ended_.wait_for(lock, limit, [this] { return done_; })) return;
    std::fprintf(stderr,
                 "%s is still running after %lld seconds, blocked (%s): "
                 "failed by its watchdog\n",
                 name.c_str(), static_cast<long long>(limit.count()),
                 waiting_for.c_str());
    std::fflush(stderr);
    std::_Exit(1);
  });
}

Watchdog::~Watchdog() {
  {
    const std::lock_guard lock(mutex_);
    done_ = true;
  }
  ended_.notify_all();
  thread_.join();
}

}  // namespace qav
