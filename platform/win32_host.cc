// SPDX-License-Identifier: MIT
// The start and end of Win32Host and what it asks of the process: the
// standard handles opened before anything else, the constructor, the
// console put back at the end, Today (the local clock) and CodeOffset (the
// module's base).
#include "platform/win32_host.h"

#include <windows.h>

#include <utility>

#include "failure/failure.h"
#include "platform/standard_handles.h"
#include "platform/win32_names.h"
#include "platform/win32_terminal.h"

namespace qav {

void OpenClosedStandardHandles() {
  for (const DWORD which :
       {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = ::GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    HANDLE null_device = ::CreateFileW(
        L"NUL", which == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (null_device == INVALID_HANDLE_VALUE ||
        ::SetStdHandle(which, null_device) == 0) {
      ::ExitProcess(static_cast<UINT>(FailureNumber::kDeviceUnavailable));
    }
  }
}

Win32Host::Win32Host() : Win32Host(DriveFromEnvironment) {}

Win32Host::Win32Host(NameRules rules)
    : Win32Host(DriveFromEnvironment, rules) {}

// A redirected handle is a file, a pipe or a device other than the console
// (the null device too, which the C library would call a terminal).
Win32Host::Win32Host(DriveLookup drives, NameRules rules)
    : drives_(std::move(drives)),
      rules_(rules),
      stdin_redirected_(!IsConsole(::GetStdHandle(STD_INPUT_HANDLE))),
      stdout_redirected_(!IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE))),
      replacements_(::GetCurrentProcessId()) {}

Win32Host::~Win32Host() { PutConsoleBack(); }

std::wstring Win32Host::PathOf(std::string_view name) const {
  return Win32PathFor(name, drives_, rules_);
}

CalendarDate Win32Host::Today() {
  SYSTEMTIME local{};
  ::GetLocalTime(&local);
  return {local.wYear, local.wMonth, local.wDay};
}

std::uint32_t Win32Host::CodeOffset(std::uintptr_t address) {
  // The offset from the base of the module that holds the code, which is
  // what a map of the executable gives.
  HMODULE module = nullptr;
  constexpr DWORD kFlags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const auto* code = reinterpret_cast<LPCWSTR>(address);
  if (::GetModuleHandleExW(kFlags, code, &module) == 0) {
    return static_cast<std::uint32_t>(address);
  }
  return static_cast<std::uint32_t>(address -
                                    reinterpret_cast<std::uintptr_t>(module));
}

}  // namespace qav
