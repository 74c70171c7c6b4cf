// SPDX-License-Identifier: MIT
// The start of PosixHost and what it asks of the process: the standard
// handles opened before anything else, the constructor, Today (the local
// clock) and CodeOffset (the executable's load base).
#include "platform/posix_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

#include "failure/failure.h"
#include "platform/standard_handles.h"

namespace qav {
namespace {

// A listing over 2 GiB is read and the date goes on past January 2038 only
// with 64-bit file offsets and times, which a 32-bit host gives only when
// the build asks for them (cmake/build_flags.cmake).
static_assert(sizeof(off_t) == 8, "file offsets must be 64-bit");
static_assert(sizeof(std::time_t) == 8, "times must be 64-bit");

bool IsClosed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

}  // namespace

void OpenClosedStandardHandles() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (!IsClosed(fd)) continue;
    // The lowest free number is taken, which is `fd` itself: every lower
    // standard handle is open by now.
    const int opened =
        ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened == fd) continue;
    if (opened < 0 || ::dup2(opened, fd) != fd) {
      ::_exit(static_cast<int>(FailureNumber::kDeviceUnavailable));
    }
    ::close(opened);
  }
}

PosixHost::PosixHost() : PosixHost(DriveFromEnvironment) {}

PosixHost::PosixHost(NameRules rules)
    : PosixHost(DriveFromEnvironment, rules) {}

PosixHost::PosixHost(DriveLookup drives, NameRules rules)
    : drives_(std::move(drives)),
      rules_(rules),
      folder_names_(rules),
      stdin_redirected_(::isatty(STDIN_FILENO) == 0),
      stdout_redirected_(::isatty(STDOUT_FILENO) == 0),
      error_is_journal_(StandardErrorIsJournal()),
      service_run_(StartedByServiceManager()),
      run_as_{::geteuid(), ::getegid()},
      replacements_(folder_names_, run_as_) {
  // Bytes that a closed pipe on standard output does not take are lost,
  // quietly, instead of ending the process.
  ::signal(SIGPIPE, SIG_IGN);
}

CalendarDate PosixHost::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::uint32_t PosixHost::CodeOffset(std::uintptr_t address) {
  Dl_info info{};
  // A position-independent executable is reported from its load base; the
  // offset is then what addr2line takes. The address is only looked up.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  void* const code = reinterpret_cast<void*>(address);
  if (::dladdr(code, &info) == 0 || info.dli_fbase == nullptr) {
    return static_cast<std::uint32_t>(address);
  }
  return static_cast<std::uint32_t>(
      address - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
}

}  // namespace qav
