// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/host_errors.h"
#include "tests/support/failures.h"
#include "tests/support/host_scenes.h"

namespace qav {

RefusedStore StoreTheHostRefuses(Host& host, HostFile file) {
  // Bytes the host cannot read: the store is refused as it begins.
  void* unreadable =
      ::VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
  EXPECT_NE(unreadable, nullptr);
  const std::optional<FailureNumber> raised = FailureOf([&] {
    host.StoreBlock(file, static_cast<const char*>(unreadable), 100);
  });
  ::VirtualFree(unreadable, 0, MEM_RELEASE);
  return {raised, FailureFor(HostOperation::kReadStoreOrClose, ERROR_NOACCESS)};
}

std::uint32_t OwnProcessId() { return ::GetCurrentProcessId(); }

std::vector<std::uint32_t> EndedProcessIds(int count) {
  // Process ids are multiples of 4: no process has an odd one.
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < count; ++i) {
    ids.push_back(2147483647u - 2u * static_cast<std::uint32_t>(i));
  }
  return ids;
}

// A live run holds its file without delete sharing.
LiveRunHold::LiveRunHold(const std::filesystem::path& path)
    : handle_(reinterpret_cast<std::intptr_t>(::CreateFileW(
          path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))),
      held_(reinterpret_cast<HANDLE>(handle_) != INVALID_HANDLE_VALUE) {}

LiveRunHold::~LiveRunHold() {
  if (held_) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool MakeReadOnly(const std::filesystem::path& path) {
  const bool made = ::SetFileAttributesW(path.wstring().c_str(),
                                         FILE_ATTRIBUTE_READONLY) != 0;
  EXPECT_TRUE(made) << path;
  return made;
}

void MakeWritable(const std::filesystem::path& path) {
  ::SetFileAttributesW(path.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace qav
