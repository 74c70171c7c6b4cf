// SPDX-License-Identifier: MIT
// What the tests of the Windows host's services (win32_*_test.cc) share:
// a host over a scratch folder, its files read and written whole, another
// program's open of a file, and attributes read as the file holds them.
#ifndef QAV_TESTS_PLATFORM_WIN32_HOST_FIXTURE_H_
#define QAV_TESTS_PLATFORM_WIN32_HOST_FIXTURE_H_

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32_host.h"
#include "tests/support/host_files.h"
#include "tests/support/scratch_dir.h"

namespace qav {

inline constexpr std::string_view kOld =
    "old header\r\nwith \x1a and \n inside";
inline constexpr std::string_view kNew = "new\r\n\x1a\nbytes";

inline std::optional<std::string> NoDrives(char /*letter*/) {
  return std::nullopt;
}

// The attributes `path` was given, read through a handle of it: Wine adds
// the hidden attribute to every name that begins with a dot when asked by
// name, but not when asked by handle.
inline DWORD AttributesByHandle(const std::wstring& path) {
  HANDLE handle =
      ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
  FILE_BASIC_INFO basic{};
  const BOOL read = ::GetFileInformationByHandleEx(handle, FileBasicInfo,
                                                   &basic, sizeof basic);
  ::CloseHandle(handle);
  return read != 0 ? basic.FileAttributes : INVALID_FILE_ATTRIBUTES;
}

// Another program's open of `path` with `sharing`: held until it goes.
class HeldOpen final {
 public:
  HeldOpen(const std::filesystem::path& path, DWORD sharing)
      : handle_(::CreateFileW(path.wstring().c_str(), GENERIC_READ, sharing,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr)) {}
  ~HeldOpen() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

class Win32HostTest : public ::testing::Test {
 protected:
  // The folder's path is plain ASCII; `name` keeps its code page 437
  // bytes as they are.
  std::string Name(std::string_view name) const {
    return dir_.path().string() + "\\" + std::string(name);
  }

  // Writes `bytes` as the whole of `name` through the host.
  void WriteWhole(std::string_view name, std::string_view bytes) {
    qav::WriteWhole(host_, Name(name), bytes);
  }

  std::string ReadWhole(std::string_view name) {
    return qav::ReadWhole(host_, Name(name));
  }

  // The names in the folder, each one.
  std::vector<std::string> Entries() const {
    return NamesInFolder(dir_.path());
  }

  ScratchDir dir_;
  Win32Host host_{NoDrives};
};

}  // namespace qav

#endif  // QAV_TESTS_PLATFORM_WIN32_HOST_FIXTURE_H_
