// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/library_messages.h"
#include "platform/posix_calls.h"

namespace qav {
namespace {

// Descriptor `from` made descriptor `to` as well, tried again when a signal
// cut it short. Gives false when the host refuses.
bool Duplicate(int from, int to) {
  int got;
  do {
    got = ::dup2(from, to);
  } while (got < 0 && errno == EINTR);
  return got >= 0;
}

// Leads standard error to the null device for its lifetime.
class SilencedStandardError final {
 public:
  SilencedStandardError() {
    std::fflush(stderr);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (saved_ < 0) return;  // closed already: nothing reaches the user
    const int null_device = OpenRetrying("/dev/null", O_WRONLY);
    if (null_device < 0 || !Duplicate(null_device, STDERR_FILENO)) {
      ::close(saved_);
      saved_ = -1;
    }
    if (null_device >= 0) ::close(null_device);
  }
  SilencedStandardError(const SilencedStandardError&) = delete;
  SilencedStandardError& operator=(const SilencedStandardError&) = delete;
  ~SilencedStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    Duplicate(saved_, STDERR_FILENO);
    ::close(saved_);
  }

 private:
  int saved_ = -1;  // the standard error put back at the end
};

}  // namespace

void RunWithLibraryMessagesSilenced(const std::function<void()>& work) {
  const SilencedStandardError silenced;
  work();
}

}  // namespace qav
