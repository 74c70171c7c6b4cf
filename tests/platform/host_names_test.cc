// SPDX-License-Identifier: MIT
// Program file names as host paths: backslashes, drive letters mapped to
// folders, and "." and ".." inside a drive's folder.
#include "platform/host_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/failures.h"

namespace qav {
namespace {

std::optional<std::string> DriveC(char letter) {
  if (letter == 'C' || letter == 'c') return std::string("/srv/c");
  return std::nullopt;
}

TEST(HostNamesTest, ADrivesNamesStayInsideItsFolder) {
  // ".." at the drive's root stays at the root; above it, it takes one
  // name away. Names without a drive are the host's own to resolve.
  const struct {
    const char* name;
    const char* path;
  } kCases[] = {
      {"C:\\DIR1", "/srv/c/DIR1"},
      {"C:DIR1", "/srv/c/DIR1"},
      {"c:\\LISTS\\DIR1", "/srv/c/LISTS/DIR1"},
      {"C:\\..\\OUT\\DIR1", "/srv/c/OUT/DIR1"},
      {"C:..\\OUT\\DIR1", "/srv/c/OUT/DIR1"},
      {"C:/../../OUT/DIR1", "/srv/c/OUT/DIR1"},
      {"C:\\A\\..\\..\\..\\OUT\\DIR1", "/srv/c/OUT/DIR1"},
      {"C:\\A\\B\\..\\DIR1", "/srv/c/A/DIR1"},
      {"C:\\A\\.\\.\\B\\DIR1", "/srv/c/A/B/DIR1"},
      {"C:\\A\\\\B\\DIR1", "/srv/c/A/B/DIR1"},
      {"C:\\..", "/srv/c/"},
      {"C:\\A\\..\\", "/srv/c/"},
      {"C:\\A\\.", "/srv/c/A/"},
      {"C:", "/srv/c/"},
      {"C:\\", "/srv/c/"},
      {"C:\\LISTS\\", "/srv/c/LISTS/"},
      // Only a whole name is "." or "..".
      {"C:\\..DIR1", "/srv/c/..DIR1"},
      {"C:\\...\\DIR1", "/srv/c/.../DIR1"},
      {"C:\\A..\\.B\\DIR1", "/srv/c/A../.B/DIR1"},
      {"..\\OUT\\DIR1", "../OUT/DIR1"},
      {"\\..\\OUT\\DIR1", "/../OUT/DIR1"},
      {"LISTS\\.\\DIR1", "LISTS/./DIR1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const HostPath host = HostPathOf(c.name, DriveC);
    EXPECT_EQ(host.path, c.path);
    EXPECT_EQ(host.literal, c.name[1] == ':' ? 6u : 0u);
  }
}

TEST(HostNamesTest, TheMappedFolderIsTakenAsItIs) {
  // Its backslashes and its own "..": the mapping is the user's.
  const auto drives = [](char) -> std::optional<std::string> {
    return std::string("/srv/a\\b/../c");
  };
  const HostPath host = HostPathOf("D:\\..\\DIR1", drives);
  EXPECT_EQ(host.path, "/srv/a\\b/../c/DIR1");
  EXPECT_EQ(host.literal, 13u);
  EXPECT_FAILURE(HostPathOf("Q:\\DIR1", DriveC),
                 FailureNumber::kDeviceUnavailable);
}

}  // namespace
}  // namespace qav
