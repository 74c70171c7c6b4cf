// SPDX-License-Identifier: MIT
// The host seam: every service the program takes from the machine it runs
// on (files, terminal, keyboard, clock, process). `PosixHost` and
// `Win32Host` are the real ones; tests wrap them to make chosen operations
// fail.
#ifndef QAV_PLATFORM_HOST_H_
#define QAV_PLATFORM_HOST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "failure/failure.h"
#include "platform/calendar_date.h"

namespace qav {

enum class StandardHandle { kInput, kOutput };

// The lines a run writes on standard error.
enum class ErrorLine {
  kWarning,     // input the run may have misread
  kDiagnostic,  // what a failure met
};

// Which colours of the SGR sequences the terminal shows.
enum class TerminalColourRange {
  kTrueColour,  // 24-bit colour and the 16 colours
  kSixteen,     // only the 16 colours
};

// The shell a user types a suggested command into, which decides how the
// command quotes a path.
enum class CommandShell {
  kPosix,    // sh: single quotes
  kWindows,  // cmd.exe and PowerShell alike: double quotes
};

// A file opened through the host; only the host gives it a meaning.
using HostFile = int;

// Where the files of a name prefix lie on the host.
struct PrefixPlace {
  bool drive_mapped = true;  // false for a drive letter with no folder set
  // True for a drive letter that is the host's own drive, no folder being
  // set for it (Windows).
  bool hosts_drive = false;
  std::string folder;  // the host folder, "" for the current folder
  bool folder_exists = false;
};

// What opening a file for writing would meet.
enum class WritingOutlook {
  kNewFile,         // missing, and its folder takes new files
  kExistingFile,    // there and writable: it is rewritten
  kFolder,          // a folder has the name
  kReadOnlyFile,    // there and not writable
  kRefusingFolder,  // missing, and its folder refuses new files
  kMissingFolder,   // missing, and so is its folder
  kForeignLink,     // a symbolic link that is not followed
  kFifo,            // a FIFO: refused at once when no process reads it
  kSocket,          // a socket, which no file can be opened on
  kSharedNames,     // a file with a second name that a run may neither write
                    // in place nor replace whole: refused
};

struct WritingPlace {
  WritingPlace() = default;
  WritingPlace(WritingOutlook met, FailureNumber raised, int refusal = 0,
               std::string why = {})
      : outlook(met),
        failure(raised),
        error_number(refusal),
        reason(std::move(why)) {}

  WritingOutlook outlook = WritingOutlook::kNewFile;
  // For the outlooks that cannot be written, what opening it would raise:
  // the failure, the host's error number behind it and the reason its
  // diagnostic gives (the host's text for that error, or its own sentence:
  // a link not followed, a FIFO, a file of shared names). Empty and 0 where
  // the host gives none.
  FailureNumber failure = FailureNumber::kFileNotFound;
  int error_number = 0;
  std::string reason;
};

class Host {
 public:
  virtual ~Host() = default;

  // Opens an existing file for reading. `name` is a program file name as
  // configured (either slash separates, an optional drive letter), or a
  // host path as given where the host was made to take names so. Raises
  // the failure the refusal maps to (76, 75, 70, 64, 68, 53, ...). A
  // configured name must name a file that a read comes to the end of: a
  // device, a socket or a FIFO that no process writes to is refused at
  // once with 68 "Device unavailable".
  virtual HostFile OpenForReading(std::string_view name) = 0;

  // Opens a file for writing, creating it when missing; an existing file
  // keeps its contents until `CutToZeroLength`. Raises 76, 75, 70, 67, ...
  // The file may be replaced whole: what is stored then takes the old
  // contents' place only at a `Close` after every store succeeded.
  virtual HostFile OpenForWriting(std::string_view name) = 0;

  // Opens the missing file `name` for writing as `OpenForWriting` creates
  // one, giving it no more access than the existing file `model` has: its
  // permission bits, where the host keeps them (a copy of a file readable
  // by its owner alone is readable by its owner alone). Raises what
  // `OpenForWriting` raises, and 75 where a file has the name. A host that
  // keeps no permission bits creates it as `OpenForWriting` does.
  virtual HostFile OpenNewForWriting(std::string_view name,
                                     std::string_view /*model*/) {
    const WritingOutlook outlook = InspectWriting(name).outlook;
    if (outlook != WritingOutlook::kNewFile &&
        outlook != WritingOutlook::kRefusingFolder &&
        outlook != WritingOutlook::kMissingFolder) {
      RaiseFailure(FailureNumber::kPathFileAccessError,
                   "a file of that name is there, which is not written over");
    }
    return OpenForWriting(name);
  }

  // Reads up to `size` bytes; 0 only at the physical end. Raises 70, 75 or
  // a hardware failure.
  virtual std::size_t ReadBlock(HostFile file, char* buffer,
                                std::size_t size) = 0;

  // Reads up to `size` bytes from byte `offset` of a file opened for
  // reading, leaving its read position as it was; fewer, down to 0, at the
  // end or when the host refuses: for a diagnostic, where a second failure
  // cannot be reported.
  virtual std::size_t ReadBlockAt(HostFile file, std::uint64_t offset,
                                  char* buffer, std::size_t size) noexcept = 0;

  // Cuts a file opened for writing to zero length in place.
  virtual void CutToZeroLength(HostFile file) = 0;

  // Stores all `size` bytes; raises 61 "Disk full" when the disk takes fewer.
  virtual void StoreBlock(HostFile file, const char* data,
                          std::size_t size) = 0;

  // Closes the file, putting a file written for replacing in place of the
  // old. The file is released even when the close raises.
  virtual void Close(HostFile file) = 0;

  // Closes the file and ignores any refusal: for releasing a file that a
  // failure left open, where a second failure cannot be reported. A file
  // written for replacing leaves the old contents as they were.
  virtual void Release(HostFile file) noexcept = 0;

  // Where names that begin with `prefix` lie, looked up without opening
  // anything. Raises what a refused look-up reports.
  virtual PrefixPlace InspectPrefix(std::string_view prefix) = 0;

  // What `OpenForWriting(name)` would meet, found without opening or
  // creating anything; where it cannot write, the failure it would raise,
  // with the same error number and reason. Raises what naming it reports
  // (64, 68) and what a refused look-up reports.
  virtual WritingPlace InspectWriting(std::string_view name) = 0;

  // The host path of the file that opening configured name `name` for
  // reading finds: its folders and its own name as the file system holds
  // them (their case on disk where names are matched without regard to
  // case), in the form a name on the command line is taken in. Where the
  // file is missing, the path as far as it is found. Raises what naming it
  // and a refused look-up raise.
  virtual std::string DiskPathOf(std::string_view name) = 0;

  // The shell the commands a user is told to type go to.
  virtual CommandShell UsersShell() const { return CommandShell::kPosix; }

  // Whether a configured name reaches the file system as its bytes, rather
  // than read as code page 437 text (Windows, whose names are Unicode).
  virtual bool NamesAreBytes() const { return true; }

  // True when the standard handle was redirected (a file, a pipe, or a
  // device other than a terminal) when the run started.
  virtual bool IsRedirected(StandardHandle handle) = 0;

  // True when the terminal shows UTF-8 text.
  virtual bool TerminalTakesUtf8() = 0;

  // Readies the terminal on standard output to show text in colour through
  // SGR sequences, and gives which colours it shows. A console that takes
  // no control sequences gets the 16 colours' sequences as its own
  // character attributes. What this changes is put back when the host ends.
  virtual TerminalColourRange PrepareColourTerminal() = 0;

  // Writes bytes to standard output unchanged; what it does not take is lost.
  virtual void WriteStandardOutput(std::string_view bytes) = 0;

  // Writes all bytes to standard output unchanged, for output that is what
  // the user asked for (a usage text, a report, a header's picture). Raises
  // the failure the refusal maps to (61 "Disk full" for a full disk, ...).
  virtual void StoreStandardOutput(std::string_view bytes) = 0;

  // Writes bytes to standard error unchanged; what it does not take is lost.
  virtual void WriteStandardError(std::string_view bytes) = 0;

  // How a diagnostic line on standard error ends: as the console lines it
  // falls between in a log that takes both streams, where the host reads
  // such a log as text with CR LF (Windows); LF elsewhere.
  virtual std::string_view DiagnosticLineEnd() const { return "\n"; }

  // How a line of `kind` on standard error begins: where standard error is
  // the stream of a system journal that reads a priority at a line's start,
  // the priority it is kept at ("<4>" a warning, "<3>" a diagnostic); else
  // nothing.
  virtual std::string_view ErrorLinePrefix(ErrorLine /*kind*/) const {
    return {};
  }

  // A sentence for the diagnostic of file `name` (a program file name),
  // whose writing the host refused with `error_number`, where the host
  // knows of a cause outside the file (a service manager's protections,
  // with how to widen them); else empty.
  virtual std::string WritingRefusalNote(std::string_view /*name*/,
                                         int /*error_number*/) const {
    return {};
  }

  // Clears the terminal and homes its cursor: through standard output when
  // that is a terminal, else through the controlling terminal if there is
  // one. Never writes to a redirected standard output.
  virtual void ClearTerminal() = 0;

  // Pauses a moment, discards every key typed so far, waits for one key
  // without echo, then writes `after_key` to standard output (what it does
  // not take is lost). Only then are the terminal settings put back, once
  // the terminal has sent those bytes on, so that a process that ends at
  // once loses none of them; on a signal that ends the process while it
  // waits they are put back at once.
  virtual void WaitForKey(std::string_view after_key) = 0;
  // The moment `WaitForKey` pauses for before it discards the keys typed
  // so far.
  static constexpr int kKeyWaitPauseMilliseconds = 100;

  // Today's date on the local clock.
  virtual CalendarDate Today() = 0;

  // Where a code address lies in the loaded program, as an offset from the
  // executable's load base (what addr2line takes).
  virtual std::uint32_t CodeOffset(std::uintptr_t address) = 0;
};

}  // namespace qav

#endif  // QAV_PLATFORM_HOST_H_
