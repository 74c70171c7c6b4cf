// SPDX-License-Identifier: MIT
// The host as a POSIX system. Where each service lives, in the order of
// win32_host.h's:
//
//   platform/posix_host.cc      OpenClosedStandardHandles (standard_handles.h),
//                               the constructor, Today and CodeOffset (the
//                               load base)
//   platform/posix_folder_names.cc  program file names to host paths,
//                               matched without regard to case
//                               (`FolderNames`), each folder read once
//                               (posix_folder_entries)
//   platform/posix_files.cc     OpenForReading, OpenForWriting, ReadBlock,
//                               ReadBlockAt, CutToZeroLength, StoreBlock,
//                               Close, Release (open, read, pread, write,
//                               ftruncate, close)
//   platform/posix_replacement.cc  files replaced whole: the temporary
//                               name, locked, renamed over the file at the
//                               close, leftovers of ended runs
//                               (`PosixReplacements`); the rules of writing
//                               that need no system call, who runs (`RunAs`)
//                               and whose link is followed (`MayFollowLink`)
//                               among them, in posix_writing_rules
//   platform/posix_links.cc     the link rule: whose link is followed, one
//                               link at a time (the walk: posix_link_walk);
//                               the rules of the folder a file is read from
//   platform/posix_inspect.cc   InspectPrefix, InspectWriting, DiskPathOf
//                               (status, nothing opened)
//   platform/posix_terminal.cc  IsRedirected, TerminalTakesUtf8, the
//                               standard output and error, ClearTerminal
//                               and WaitForKey (termios)
//   platform/posix_errors.cc    the refused call's errno to a failure
//                               number, and to its English text
//   platform/posix_service.cc   a run the service manager started: the
//                               journal's stream, the note on its
//                               protections
//   platform/posix_library_messages.cc  what a linked library writes to
//                               standard error on its own, kept from the
//                               user (library_messages.h)
//   platform/posix_calls.h      the system calls as every service makes
//                               them: retried when a signal cuts them short,
//                               a missing entry told apart
//
// Names are configured ones unless the host is made to take them as given:
// a drive letter must be mapped by QAV40_DRIVE_<X>, and a name that does
// not exist with its exact case is matched without regard to case.
#ifndef QAV_PLATFORM_POSIX_HOST_H_
#define QAV_PLATFORM_POSIX_HOST_H_

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/host.h"
#include "platform/host_names.h"
#include "platform/posix_folder_names.h"
#include "platform/posix_replacement.h"
#include "platform/posix_writing_rules.h"

namespace qav {

class PosixHost final : public Host {
 public:
  // Fixes whether standard input and output are redirected, and reads the
  // drive mapping from the environment. File names follow `rules`: with
  // `NameRules::kAsGiven` or `kGivenFiles` a name is a host path taken as
  // given (no drive letter, no backslash as a separator, no match without
  // regard to case).
  PosixHost();
  explicit PosixHost(DriveLookup drives,
                     NameRules rules = NameRules::kConfigured);
  explicit PosixHost(NameRules rules);
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;

  // A file the configuration names (`NameRules::kConfigured`), or a file
  // named as given under `kGivenFiles`, must be one that a read comes to
  // the end of: a device or a socket is refused with 68 "Device
  // unavailable", and so is a FIFO that no process has open for writing,
  // found without waiting. A name taken as given under `kAsGiven` may name
  // a device too. Either way its links and its folder's rules are those of
  // `OpenReadingOwnLinks`.
  HostFile OpenForReading(std::string_view name) override;
  // Opens a file for writing so that it is replaced whole: the bytes go to
  // a new file under a temporary name in the same folder, which `Close`
  // renames over the file; `Release`, or a `Close` after a refused store,
  // removes it and leaves the old file (or its absence) as it was. A file
  // whose kind, links, attributes or owner a new file would not keep is
  // opened and cut in place, unless a second name of it may be another
  // user's (`MayWriteInPlace`): that is refused. Refuses whatever opening
  // the file for writing refuses, the same way. Leftover temporary names of the
  // file from runs that have ended are removed.
  HostFile OpenForWriting(std::string_view name) override;
  // The new file is created with the permission bits of `model` (as
  // followed through its links), less the umask; a name that is there is
  // refused with 75.
  HostFile OpenNewForWriting(std::string_view name,
                             std::string_view model) override;
  std::size_t ReadBlock(HostFile file, char* buffer, std::size_t size) override;
  std::size_t ReadBlockAt(HostFile file, std::uint64_t offset, char* buffer,
                          std::size_t size) noexcept override;
  void CutToZeroLength(HostFile file) override;
  void StoreBlock(HostFile file, const char* data, std::size_t size) override;
  void Close(HostFile file) override;
  void Release(HostFile file) noexcept override;
  PrefixPlace InspectPrefix(std::string_view prefix) override;
  WritingPlace InspectWriting(std::string_view name) override;
  std::string DiskPathOf(std::string_view name) override;

  bool IsRedirected(StandardHandle handle) override;
  bool TerminalTakesUtf8() override;
  // A terminal is taken to show 24-bit colour.
  TerminalColourRange PrepareColourTerminal() override {
    return TerminalColourRange::kTrueColour;
  }
  void WriteStandardOutput(std::string_view bytes) override;
  void StoreStandardOutput(std::string_view bytes) override;
  void WriteStandardError(std::string_view bytes) override;
  // Standard error is the journal's stream when JOURNAL_STREAM, as the
  // service manager sets it, names its device and inode ("DEV:INODE").
  std::string_view ErrorLinePrefix(ErrorLine kind) const override;
  // In a run the service manager started (INVOCATION_ID set), a file that
  // could not be written on a read-only file system may lie outside what
  // the service's protections leave writable: the note says so and names
  // the file's folder, as an absolute path, for a ReadWritePaths= line.
  std::string WritingRefusalNote(std::string_view name,
                                 int error_number) const override;
  void ClearTerminal() override;
  void WaitForKey(std::string_view after_key) override;

  CalendarDate Today() override;
  std::uint32_t CodeOffset(std::uintptr_t address) override;

 private:
  // Whether JOURNAL_STREAM names standard error's device and inode.
  static bool StandardErrorIsJournal();
  // Whether INVOCATION_ID is set, as the service manager sets it for the
  // process of a unit it starts.
  static bool StartedByServiceManager();

  // What a name to write meets in its folder: the name on disk (the name
  // asked for when there is none), and its status when it exists, with
  // whether it is the root of a mount (a file mounted over the name).
  struct DiskEntry {
    std::string name;
    bool exists = false;
    struct stat info {};
    bool mount_root = false;
  };

  // File name `name` as a host path by the run's name rules: its folder as
  // matched on disk without regard to case, when names are configured ones
  // (refusals raise the failure of `operation`), and its last part as given.
  FolderAndName Locate(std::string_view name, HostOperation operation);
  // Opens `name` in `folder` (as matched) with `flags`: by the exact name,
  // or by the name the folder holds it under; -1 when it is missing.
  // Names are opened through `OpenReadingOwnLinks`, which gives the status
  // of the file opened in `info`. Refusals other than a
  // missing file raise the failure of `operation`.
  int OpenUnderDiskName(const std::string& folder, const std::string& name,
                        int flags, HostOperation operation, struct stat& info);
  // The entry `name` meets in `folder` (as matched), by the status of the
  // link itself (`follow` false) or of what it names: the exact name is
  // looked at first, and the folder read only when it is missing; a name
  // the folder did not hold when it was read is missing without a look.
  // The look-up is made in the folder held as `at` where that is given
  // (not AT_FDCWD).
  DiskEntry FindEntry(const std::string& folder, const std::string& name,
                      bool follow, HostOperation operation, int at = AT_FDCWD);

  // Takes the first byte of the FIFO `fd`, opened without waiting, when a
  // process has written one, else finds out that a process has it open for
  // writing. Closes it and raises 68 when none has.
  void AwaitWriter(int fd);

  // `OpenForWriting` of `name`; with `new_mode`, only where it is missing
  // (else 75), created with those permission bits.
  HostFile OpenWriting(std::string_view name, std::optional<mode_t> new_mode);

  // Opens the file in place, as a file not replaced whole: it is cut when
  // its bytes are written. `entry` is what the look-up found of it in
  // `folder`, held as `at`. A file that has gone meanwhile is looked up
  // again; one that is missing is created (a link to a missing file
  // creates that file).
  HostFile OpenInPlace(int at, const std::string& folder,
                       const DiskEntry& entry);
  // Opens `name` in the folder held as `at` for writing in place, created
  // when `create` (else -1 when it is missing). A symbolic link is followed
  // one at a time, the last part of each looked at without following it,
  // and only when `MayFollowLink` allows it: a link that the run does not own
  // leads only to a file its owner owns, or where there is none, into a
  // folder its owner owns; what is opened is checked to be that file. A
  // link to a missing file creates that file. A FIFO that no process reads
  // refuses at once. What is opened must be `looked_up` (the same device
  // and inode) when that is given, and a plain file with a second name
  // must be one `MayWriteInPlace` allows, by its folder. Raises every
  // refusal.
  int OpenFollowingOwnLinks(int at, const std::string& name, bool create,
                            const struct stat* looked_up);
  // Opens `name` in `folder` for reading, its links followed by the rule of
  // `OpenFollowingOwnLinks`; -1 when it (or a link's target) is missing. It
  // is opened from a descriptor of the folder it is found in, and refused
  // by that folder's rules: a file with a second hard link, in a folder
  // that others than its owner may write in or whose owner is neither the
  // file's nor the runner (someone who may write there can have given it
  // that name); a file that someone who may write in its folder could not
  // read; a FIFO in a folder that others than its owner may write in, that
  // is neither the folder owner's nor the runner's (its writer may never
  // close it). Raises every refusal (75 for one of these rules, with the
  // reason) but the open's own: -1 with errno as the open left it, ENOENT
  // for a missing file, the refusal for the caller to raise. `flags` are
  // those of the open (O_RDONLY and any more); the status of the file
  // opened goes into `info`.
  int OpenReadingOwnLinks(const std::string& folder, const std::string& name,
                          int flags, struct stat& info);
  // Why following `name` in `folder` meets a link that the rule of
  // `OpenFollowingOwnLinks` refuses, the reason its refusal gives; found
  // without opening anything to write. Nothing when none is met.
  std::optional<std::string> RefusedLinkReason(const std::string& folder,
                                               const std::string& name);

  DriveLookup drives_;
  NameRules rules_;
  FolderNames folder_names_;
  bool stdin_redirected_;
  bool stdout_redirected_;
  // Fixed when the run starts, from the environment the service manager
  // gives (posix_service.cc).
  bool error_is_journal_;
  bool service_run_;
  // Files open in place with no length to cut: no regular files (a device,
  // a pipe). A replacement, new and empty, has none either
  // (`PosixReplacements::Holds`).
  std::set<HostFile> uncut_;
  // Files opened for reading whose first byte was taken to find out that
  // they are read, given by the next read.
  std::map<HostFile, char> held_bytes_;
  // Who runs: fixed for the run, asked once.
  RunAs run_as_;
  PosixReplacements replacements_;
};

}  // namespace qav

#endif  // QAV_PLATFORM_POSIX_HOST_H_
