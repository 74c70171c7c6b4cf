// SPDX-License-Identifier: MIT
// The host as a Windows system. Where each service lives, in the order of
// posix_host.h's:
//
//   platform/win32_host.cc      OpenClosedStandardHandles (standard_handles.h),
//                               the constructor, the destructor (the console
//                               mode put back), Today and CodeOffset (the
//                               module's base)
//   platform/win32_names.cc     program file names to host paths: code page
//                               437 to UTF-16, mapped drives, device names
//                               (win32_names.h)
//   platform/win32_files.cc     OpenForReading, OpenForWriting, ReadBlock,
//                               ReadBlockAt, CutToZeroLength, StoreBlock,
//                               Close, Release (CreateFileW, ReadFile,
//                               WriteFile, SetEndOfFile, CloseHandle)
//   platform/win32_replacement.cc  files replaced whole: the hidden
//                               temporary file, ReplaceFileW or MoveFileExW
//                               at the close, leftovers of ended runs
//                               (`Win32Replacements`)
//   platform/win32_links.cc     the link rule: whose link is followed
//                               (win32_links.h; the rule on the host's calls
//                               in reparse_links)
//   platform/win32_inspect.cc   InspectPrefix, InspectWriting, DiskPathOf
//                               (attributes, nothing opened)
//   platform/win32_terminal.cc  IsRedirected, TerminalTakesUtf8, the
//                               standard output and error, ClearTerminal
//                               and WaitForKey (the console API;
//                               win32_terminal.h)
//   platform/win32_errors.cc    the refused request's GetLastError code to
//                               a failure number, and to its English text
//   platform/win32_text.cc      UTF-16 to and from the 8-bit code pages
//   platform/win32_library_messages.cc  what a linked library writes to
//                               standard error on its own, kept from the
//                               user (library_messages.h)
//
// Names are the host's own: a drive letter is a real drive unless
// QAV40_DRIVE_<X> maps it, and the file system matches case itself.
#ifndef QAV_PLATFORM_WIN32_HOST_H_
#define QAV_PLATFORM_WIN32_HOST_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/host_names.h"
#include "platform/reparse_links.h"
#include "platform/win32_replacement.h"

namespace qav {

class Win32Host final : public Host {
 public:
  // Fixes whether standard input and output are redirected, and reads the
  // drive mapping from the environment. File names follow `rules`.
  Win32Host();
  explicit Win32Host(DriveLookup drives,
                     NameRules rules = NameRules::kConfigured);
  explicit Win32Host(NameRules rules);
  // Puts back the console mode that `PrepareColourTerminal` changed.
  ~Win32Host() override;
  Win32Host(const Win32Host&) = delete;
  Win32Host& operator=(const Win32Host&) = delete;

  HostFile OpenForReading(std::string_view name) override;
  // Opens a file for writing so that it is replaced whole: the bytes go to
  // a new hidden file in the same folder, which `Close` puts in place of
  // the file; `Release`, or a `Close` after a refused store, deletes it and
  // leaves the old file (or its absence) as it was. A file whose links,
  // reparse point or read-only attribute a new file would not keep is
  // opened and cut in place. Leftover temporary files of the name from runs
  // that have ended are deleted.
  HostFile OpenForWriting(std::string_view name) override;
  std::size_t ReadBlock(HostFile file, char* buffer, std::size_t size) override;
  std::size_t ReadBlockAt(HostFile file, std::uint64_t offset, char* buffer,
                          std::size_t size) noexcept override;
  void CutToZeroLength(HostFile file) override;
  void StoreBlock(HostFile file, const char* data, std::size_t size) override;
  void Close(HostFile file) override;
  void Release(HostFile file) noexcept override;
  PrefixPlace InspectPrefix(std::string_view prefix) override;
  WritingPlace InspectWriting(std::string_view name) override;
  // A name with no folder stays one; any other is the full path. Given in
  // the 8-bit form of its UTF-16, as a command line's names are read.
  std::string DiskPathOf(std::string_view name) override;
  CommandShell UsersShell() const override { return CommandShell::kWindows; }
  bool NamesAreBytes() const override { return false; }

  bool IsRedirected(StandardHandle handle) override;
  // True on a console: text is shown through the console's UTF-16 calls.
  bool TerminalTakesUtf8() override;
  // Switches the console to take control sequences; where it cannot, the 16
  // colours' sequences become the console's character attributes.
  TerminalColourRange PrepareColourTerminal() override;
  void WriteStandardOutput(std::string_view bytes) override;
  void StoreStandardOutput(std::string_view bytes) override;
  void WriteStandardError(std::string_view bytes) override;
  std::string_view DiagnosticLineEnd() const override { return "\r\n"; }
  void ClearTerminal() override;
  void WaitForKey(std::string_view after_key) override;

  CalendarDate Today() override;
  std::uint32_t CodeOffset(std::uintptr_t address) override;

 private:
  // One open file. `handle` is the host's HANDLE.
  struct OpenFile {
    void* handle = nullptr;
    // A file open in place with no length to cut: one just created, or no
    // file on a disk (a device, a pipe). A replacement, new and empty, has
    // none either (`Win32Replacements::Holds`).
    bool uncut = false;
  };

  // Puts back the console mode that `PrepareColourTerminal` changed.
  void PutConsoleBack() noexcept;
  // Writes to standard output; gives the refusal's error code, or 0.
  unsigned long WriteOutput(std::string_view bytes) const;
  HostFile Add(OpenFile file);
  OpenFile& At(HostFile file);
  // Opens `path` for writing in place, creating it when missing. Unless
  // that is `through_link`, what is opened must lie in the folder held for
  // `path` (`CheckInHeldFolder`).
  HostFile OpenInPlace(const std::wstring& path, bool through_link = false);
  // The folder of `path` as the host gives it, taken at the first ask (the
  // listing's read) and kept for the run: the one folder its header is
  // written in. "" where the host cannot tell.
  const std::wstring& HeldFolder(const std::wstring& path);
  // Whether the file `handle`, opened to write `path`, lies in the folder
  // `HeldFolder` took for it, not in one that a link put in its place
  // meanwhile. Where the host cannot tell either, it does.
  bool InHeldFolder(void* handle, const std::wstring& path);
  // The replacement `file` (an open file) once it is made: given back when
  // it lies in the folder held for `path`; else removed and refused.
  HostFile InHeldFolderOrRefused(HostFile file, const std::wstring& path);
  // The host path of `name`, by the host's rules for names.
  std::wstring PathOf(std::string_view name) const;
  // What opening `path` to write meets, found before it is opened: for a
  // place that cannot be written (a missing folder, a folder, a read-only
  // file, a link not followed), the failure, error number and reason the
  // open raises, which `OpenForWriting` raises and `InspectWriting` gives;
  // else a new file or one that is rewritten, with the file's attributes
  // and the link rule's verdict. Raises a look-up refused otherwise.
  struct WritingLookUp {
    WritingPlace place;
    unsigned long attributes = 0;
    LinkVerdict link = LinkVerdict::kNoLink;
  };
  static WritingLookUp LookUpWriting(const std::wstring& path);

  DriveLookup drives_;
  NameRules rules_;
  bool stdin_redirected_;
  bool stdout_redirected_;
  std::map<HostFile, OpenFile> files_;
  HostFile next_file_ = 3;
  // `HeldFolder`'s folders, by their path as named.
  std::map<std::wstring, std::wstring> held_folders_;
  Win32Replacements replacements_;
  // Set when `PrepareColourTerminal` changed the console mode of standard
  // output, which the host puts back when it ends.
  bool output_mode_changed_ = false;
  // Set when standard output is a console shown through attributes.
  bool console_attributes_ = false;
};

}  // namespace qav

#endif  // QAV_PLATFORM_WIN32_HOST_H_
