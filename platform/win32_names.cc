// SPDX-License-Identifier: MIT
// Program file names as the Windows host's own paths.
#include "platform/win32_names.h"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>

#include "failure/failure.h"
#include "platform/device_names.h"
#include "platform/host_names.h"
#include "platform/host_paths.h"
#include "platform/wide_text.h"
#include "platform/win32_text.h"

namespace qav {
namespace {

constexpr UINT kNameCodePage = 437;

std::wstring WideFrom(UINT code_page, const std::string& name) {
  std::optional<std::wstring> wide =
      WideFromCodePage(code_page, name, MB_ERR_INVALID_CHARS);
  if (!wide) {
    RaiseFailure(FailureNumber::kBadFileName,
                 "the name cannot be given to the host");
  }
  return std::move(*wide);
}

// A host path as given, in the 8-bit form of its UTF-16.
std::wstring WideOfHostPath(const std::string& path) {
  const std::optional<std::u16string> units = WideFromNarrow(path);
  if (!units) {
    RaiseFailure(FailureNumber::kBadFileName,
                 "the name cannot be given to the host");
  }
  return {units->begin(), units->end()};
}

[[noreturn]] void RaiseDeviceName(std::string_view device) {
  RaiseFailure(
      FailureNumber::kBadFileName,
      "\"" + std::string(device) + "\" is the name of a device, not of a file");
}

std::string NarrowOf(std::wstring_view wide) {
  return NarrowFromWide(std::u16string(wide.begin(), wide.end()));
}

// Whether a full path names a named pipe: "\\.\pipe\" and a name, the
// word "pipe" in any case.
bool IsNamedPipePath(std::wstring_view full) {
  constexpr std::wstring_view kPipeSpace = L"\\\\.\\pipe\\";
  if (full.size() <= kPipeSpace.size()) return false;
  for (std::size_t i = 0; i < kPipeSpace.size(); ++i) {
    const wchar_t c = full[i] >= L'A' && full[i] <= L'Z'
                          ? static_cast<wchar_t>(full[i] - L'A' + L'a')
                          : full[i];
    if (c != kPipeSpace[i]) return false;
  }
  return true;
}

// The host rewrites a name before it opens it ("NUL:" and "COM1:" become
// "\\.\NUL" and "\\.\COM1", "NUL\." the folder's "NUL"): a full path in
// the device space, or one whose last part is a device name, opens a
// device whatever the name was spelt as. A named pipe lies in the device
// space too, but is read as a FIFO is on other hosts: to where its writer
// closes it.
void RefuseDevicePath(const std::wstring& full) {
  constexpr std::wstring_view kDeviceSpace = L"\\\\.\\";
  if (full.starts_with(kDeviceSpace) && !IsNamedPipePath(full)) {
    RaiseDeviceName(
        NarrowOf(std::wstring_view(full).substr(kDeviceSpace.size())));
  }
  const std::string component = NarrowOf(std::wstring_view(full).substr(
      LastComponentStart(std::wstring_view(full))));
  if (IsDeviceName(component)) {
    RaiseDeviceName(std::string_view(component).substr(0, component.find(':')));
  }
}

// A part of a name longer than its volume takes is a bad name, whichever
// part it is: asked of the volume before the host is asked for the file,
// which would refuse a folder's part as a path not found.
void RefuseLongComponent(const std::wstring& full) {
  std::wstring root(full.size() + 1, L'\0');
  if (::GetVolumePathNameW(full.c_str(), root.data(),
                           static_cast<DWORD>(root.size())) == 0) {
    return;
  }
  // Asked through a handle of the volume's root, for its name limit alone.
  HANDLE volume = ::CreateFileW(
      root.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (volume == INVALID_HANDLE_VALUE) return;
  DWORD most = 0;
  const BOOL known = ::GetVolumeInformationByHandleW(
      volume, nullptr, 0, nullptr, &most, nullptr, nullptr, 0);
  ::CloseHandle(volume);
  if (known == 0 || most == 0) return;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= full.size(); ++at) {
    if (at < full.size() && !IsPathSeparator(full[at])) continue;
    if (at - start > most) {
      RaiseFailure(FailureNumber::kBadFileName,
                   "a part of the name is " + std::to_string(at - start) +
                       " characters long, more than the " +
                       std::to_string(most) + " its drive takes");
    }
    start = at + 1;
  }
}

}  // namespace

std::wstring Win32PathFor(std::string_view name, const DriveLookup& drives,
                          NameRules rules) {
  const bool as_given = TakesNamesAsGiven(rules);
  const std::string path =
      as_given ? LiteralHostPath(name) : DriveHostPathFor(name, drives);
  const std::string_view component =
      std::string_view(path).substr(LastComponentStart(std::string_view(path)));
  if (IsDeviceName(component)) {
    RaiseDeviceName(component.substr(0, component.find(':')));
  }
  const std::wstring wide =
      as_given ? WideOfHostPath(path) : WideFrom(kNameCodePage, path);
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  const DWORD written =
      size == 0 ? 0
                : ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (written == 0 || written >= size) {
    RaiseFailure(FailureNumber::kBadFileName,
                 "the name cannot be given to the host");
  }
  full.resize(written);
  RefuseDevicePath(full);
  RefuseLongComponent(full);
  // A drive that does not exist is no path at all.
  if (full.size() >= 3 && full[1] == L':' && IsPathSeparator(full[2])) {
    const std::wstring root = full.substr(0, 3);
    if (::GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) {
      RaiseFailure(FailureNumber::kDeviceUnavailable,
                   std::string("drive ") +
                       AsciiUpper(static_cast<char>(full[0])) +
                       ": does not exist");
    }
  }
  return full;
}

std::wstring FolderOf(const std::wstring& path) {
  return path.substr(0, LastComponentStart(std::wstring_view(path)));
}

}  // namespace qav
