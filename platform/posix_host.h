// The host as a POSIX system. Where each service lives:
//
//   platform/posix_files.cc     OpenForReading, OpenForWriting, ReadBlock,
//                               CutToZeroLength, StoreBlock, Close, Release
//                               (open/read/write/ftruncate/close)
//   platform/host_names.cc      program file names to host paths: slashes
//                               and drive letters
//   platform/folder_names.cc    matching names without regard to case, each
//                               folder read once a run (opendir)
//   platform/host_errors.cc     the refused request's errno to a failure
//                               number, `FailureFor`
//   platform/posix_terminal.cc  IsRedirected, TerminalTakesUtf8,
//                               WriteStandardOutput, ClearTerminal, and
//                               WaitForKey with the terminal settings guard
//                               (termios, signals)
//   platform/posix_host.cc      OpenClosedStandardHandles, the constructor,
//                               Today (the local clock) and CodeOffset (the
//                               executable's load base)
#ifndef QAV_PLATFORM_POSIX_HOST_H_
#define QAV_PLATFORM_POSIX_HOST_H_

#include <set>
#include <string>

#include "platform/folder_names.h"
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
  void CutToZeroLength(HostFile file) override;
  void StoreBlock(HostFile file, const char* data, std::size_t size) override;
  void Close(HostFile file) override;
  void Release(HostFile file) noexcept override;

  bool IsRedirected(StandardHandle handle) override;
  bool TerminalTakesUtf8() override;
  void WriteStandardOutput(std::string_view bytes) override;
  void ClearTerminal() override;
  void WaitForKey() override;

  CalendarDate Today() override;
  std::uint32_t CodeOffset(std::uintptr_t address) override;

 private:
  // An open by the name on disk: the descriptor, or -1 when the file is
  // missing; the name tried last, and whether the folder listed it.
  struct DiskOpen {
    int fd;
    std::string name;
    bool listed;
  };

  // Opens `name` in `folder` (as matched) with `flags`: by the exact name,
  // or by the name the folder holds it under. With `trust_absence`, a name
  // the folder did not hold when it was read is missing without a try.
  // Refusals other than a missing file raise the failure of `operation`.
  DiskOpen OpenUnderDiskName(const std::string& folder, const std::string& name,
                             int flags, HostOperation operation,
                             bool trust_absence);

  // Takes over `fd`, an existing file opened for writing.
  HostFile TakeExisting(int fd);

  DriveLookup drives_;
  FolderNames folder_names_;
  bool stdin_redirected_;
  bool stdout_redirected_;
  // Files open for writing with no length to cut: no regular files (a
  // device, a pipe), or files this run has just created empty.
  std::set<HostFile> uncut_;
};

}  // namespace qav

#endif  // QAV_PLATFORM_POSIX_HOST_H_
