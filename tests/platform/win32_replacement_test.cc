// SPDX-License-Identifier: MIT
// Replacing a file whole on the Windows host (platform/win32_replacement.cc):
// a plain file in the end, a hidden temporary file on the way, and a
// file another program holds.
#include "platform/win32_replacement.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/temporary_names.h"
#include "tests/platform/win32_host_fixture.h"
#include "tests/support/failures.h"

namespace qav {
namespace {

class Win32ReplacementTest : public Win32HostTest {};

// A file replaced whole, or made, is plain: neither hidden, as its
// temporary file was, nor read-only.
TEST_F(Win32ReplacementTest, AReplacedHeaderIsPlain) {
  dir_.Write("DIR1.HED", std::string(5000, 'x'));
  WriteWhole("dir1.hed", kNew);
  WriteWhole("DIR2.HED", kOld);
  for (const char* name : {"DIR1.HED", "DIR2.HED"}) {
    const DWORD attributes =
        ::GetFileAttributesW((dir_.path() / name).wstring().c_str());
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              0u)
        << name;
  }
}

TEST_F(Win32ReplacementTest, TheTemporaryFileIsHiddenAndKeptFromOtherRuns) {
  dir_.Write("DIR1.HED", kOld);
  const HostFile file = host_.OpenForWriting(Name("DIR1.HED"));
  host_.CutToZeroLength(file);
  host_.StoreBlock(file, kNew.data(), 3);
  // Mid-write the new bytes are in a hidden file beside the old header
  // that no other run may delete.
  const std::wstring temporary =
      TemporaryNameFor(std::wstring_view((dir_.path() / "DIR1.HED").wstring()),
                       ::GetCurrentProcessId());
  const DWORD attributes = AttributesByHandle(temporary);
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(::DeleteFileW(temporary.c_str()), 0);
  // A dot file not made hidden reads so: the attribute is the file's own.
  dir_.Write(".PLAIN", "x");
  EXPECT_EQ(AttributesByHandle((dir_.path() / ".PLAIN").wstring()) &
                FILE_ATTRIBUTE_HIDDEN,
            0u);
  std::filesystem::remove(dir_.path() / ".PLAIN");
  host_.Release(file);
}

TEST_F(Win32ReplacementTest,
       AHeaderHeldWithoutDeleteSharingFailsAfterRetrying) {
  dir_.Write("DIR1.HED", kOld);
  HeldOpen reader(dir_.path() / "DIR1.HED", FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(reader.held());
  const HostFile file = host_.OpenForWriting(Name("DIR1.HED"));
  host_.StoreBlock(file, kNew.data(), kNew.size());
  const DWORD start = ::GetTickCount();
  const std::optional<FailureNumber> failure =
      FailureOf([&] { host_.Close(file); });
  const DWORD waited = ::GetTickCount() - start;
  EXPECT_EQ(failure, FailureNumber::kPermissionDenied);
  EXPECT_GE(waited,
            static_cast<DWORD>(Win32Replacements::kReplaceRetries *
                               Win32Replacements::kReplaceRetryMilliseconds) -
                50);
  EXPECT_EQ(dir_.Read("DIR1.HED"), kOld);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"DIR1.HED"}));
}

}  // namespace
}  // namespace qav
