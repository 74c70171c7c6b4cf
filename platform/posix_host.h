// The host as a POSIX system. Where each service lives:
//
//   platform/posix_files.cc     OpenForReading, OpenForWriting, ReadBlock,
//                               ReadBlockAt, CutToZeroLength, StoreBlock,
//                               Close, Release
//                               (open/read/pread/write/ftruncate/close)
//   platform/host_names.cc      program file names to host paths: slashes,
//                               drive letters, matching case (opendir)
//   platform/host_errors.cc     the refused request's errno to a failure
//                               number, `FailureFor`, and to its text
//   platform/posix_terminal.cc  IsRedirected, TerminalTakesUtf8,
//                               WriteStandardOutput, WriteStandardError,
//                               ClearTerminal, and
//                               WaitForKey with the terminal settings guard
//                               (termios, signals)
//   platform/posix_host.cc      OpenClosedStandardHandles, the constructor,
//                               Today (the local clock) and CodeOffset (the
//                               executable's load base)
#ifndef QAV_PLATFORM_POSIX_HOST_H_
#define QAV_PLATFORM_POSIX_HOST_H_

#include <set>

#include "platform/host.h"
#include "platform/host_names.h"

namespace qav {

// Opens /dev/null on each of the standard handles 0, 1 and 2 that is closed,
// so that no file the program opens later can take one of their numbers
// (and a console line or a key wait touch it). Called before anything is
// opened. When even /dev/null cannot be opened the process ends at once
// with status 68 ("Device unavailable"), as no report can be written.
void OpenClosedStandardHandles();

class PosixHost final : public Host {
 public:
  // Fixes whether standard input and output are redirected, and reads the
  // drive mapping from the environment.
  PosixHost();
  explicit PosixHost(DriveLookup drives);
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;

  HostFile OpenForReading(std::string_view name) override;
  HostFile OpenForWriting(std::string_view name) override;
  std::size_t ReadBlock(HostFile file, char* buffer, std::size_t size) override;
  std::size_t ReadBlockAt(HostFile file, std::uint64_t offset, char* buffer,
                          std::size_t size) noexcept override;
  void CutToZeroLength(HostFile file) override;
  void StoreBlock(HostFile file, const char* data, std::size_t size) override;
  void Close(HostFile file) override;
  void Release(HostFile file) noexcept override;

  bool IsRedirected(StandardHandle handle) override;
  bool TerminalTakesUtf8() override;
  void WriteStandardOutput(std::string_view bytes) override;
  void WriteStandardError(std::string_view bytes) override;
  void ClearTerminal() override;
  void WaitForKey() override;

  CalendarDate Today() override;
  std::uint32_t CodeOffset(std::uintptr_t address) override;

 private:
  DriveLookup drives_;
  bool stdin_redirected_;
  bool stdout_redirected_;
  // Files open for writing that are no regular files (a device, a pipe):
  // they have no length to cut.
  std::set<HostFile> not_cut_;
};

}  // namespace qav

#endif  // QAV_PLATFORM_POSIX_HOST_H_
