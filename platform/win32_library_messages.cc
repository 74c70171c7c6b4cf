// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/library_messages.h"

namespace qav {
namespace {

constexpr int kStandardError = 2;

// Leads the C run-time's standard error to the null device for its
// lifetime.
class SilencedStandardError final {
 public:
  SilencedStandardError() {
    std::fflush(stderr);
    saved_ = ::_dup(kStandardError);
    if (saved_ < 0) return;  // closed already: nothing reaches the user
    const int null_device = ::_open("NUL", _O_WRONLY | _O_BINARY);
    if (null_device < 0 || ::_dup2(null_device, kStandardError) != 0) {
      ::_close(saved_);
      saved_ = -1;
    }
    if (null_device >= 0) ::_close(null_device);
  }
  SilencedStandardError(const SilencedStandardError&) = delete;
  SilencedStandardError& operator=(const SilencedStandardError&) = delete;
  ~SilencedStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::_dup2(saved_, kStandardError);
    ::_close(saved_);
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
