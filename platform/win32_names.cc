// Program file names as the Windows host's own paths.
#include <windows.h>

#include <array>
#include <optional>
#include <string>

#include "failure/failure.h"
#include "platform/host_names.h"
#include "platform/temporary_names.h"
#include "platform/wide_text.h"
#include "platform/win32_host.h"

namespace qav {
namespace {

constexpr UINT kNameCodePage = 437;

// The names the host keeps for its devices, in any folder and with any
// extension: opening one of them opens the device, not a file.
constexpr std::array<std::string_view, 8> kDeviceNames = {
    "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$", "CONFIG$"};

// Whether `component`, a last path component, names a device: one of the
// names above, or COM or LPT and a digit 1 to 9, before any extension or
// trailing blanks.
bool IsDeviceName(std::string_view component) {
  std::string_view base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper;
  for (const char c : base) upper += AsciiUpper(c);
  for (const std::string_view device : kDeviceNames) {
    if (upper == device) return true;
  }
  return upper.size() == 4 &&
         (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '1' && upper[3] <= '9';
}

std::wstring WideFrom(UINT code_page, const std::string& name) {
  const int size = static_cast<int>(name.size());
  const int wide_size = ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS,
                                              name.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  if (wide_size == 0 ||
      ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, name.data(), size,
                            wide.data(), wide_size) != wide_size) {
    RaiseFailure(FailureNumber::kBadFileName,
                 "the name cannot be given to the host");
  }
  return wide;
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

}  // namespace

std::wstring Win32PathFor(std::string_view name, const DriveLookup& drives,
                          NameRules rules) {
  const bool as_given = rules == NameRules::kAsGiven;
  const std::string path =
      as_given ? LiteralHostPath(name) : DriveHostPathFor(name, drives);
  std::size_t last = path.size();
  while (last > 0 && path[last - 1] != '/' && path[last - 1] != '\\' &&
         !(last == 2 && path[1] == ':')) {
    --last;
  }
  const std::string_view component = std::string_view(path).substr(last);
  if (IsDeviceName(component)) {
    RaiseFailure(FailureNumber::kBadFileName,
                 "\"" + std::string(component) +
                     "\" is the name of a device, not of a file");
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
