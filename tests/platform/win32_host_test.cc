// SPDX-License-Identifier: MIT
// What the Windows host itself answers (platform/win32_host.cc): where code
// lies in the loaded program.
#include "platform/win32_host.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "tests/platform/win32_host_fixture.h"

namespace qav {
namespace {

TEST(Win32HostCodeTest, CodeIsOffsetFromTheModulesBase) {
  Win32Host host(NoDrives);
  const auto base =
      reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr));
  const auto code = reinterpret_cast<std::uintptr_t>(&NoDrives);
  EXPECT_EQ(host.CodeOffset(code), static_cast<std::uint32_t>(code - base));
  EXPECT_LT(host.CodeOffset(code), 0x1000000u);
}

}  // namespace
}  // namespace qav
