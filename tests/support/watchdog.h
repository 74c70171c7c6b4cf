// SPDX-License-Identifier: MIT
// A time limit for a test that may block in a call (an open of a FIFO that
// no process reads or writes, a read of one): when the test is still
// running at the limit, the watchdog names it and what it may be waiting
// for, and ends the test binary with a failure, within seconds rather than
// at ctest's timeout.
#ifndef QAV_TESTS_SUPPORT_WATCHDOG_H_
#define QAV_TESTS_SUPPORT_WATCHDOG_H_

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace qav {

// The limit a watchdog gives a test that meets a FIFO: far more than such
// a test takes, on a busy machine and under the sanitizers too.
inline constexpr std::chrono::seconds kFifoTestLimit{15};

class Watchdog final {
 public:
  // Starts watching the test now running; `waiting_for` says what it may
  // block in.
  Watchdog(std::chrono::seconds limit, std::string waiting_for);
  // Stops watching.
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_WATCHDOG_H_
