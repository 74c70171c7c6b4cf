// SPDX-License-Identifier: MIT
// Names on the Windows host (platform/win32_names.cc): code page 437 bytes
// as UTF-16, drive letters mapped or the host's own, and device names.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "failure/failure.h"
#include "tests/platform/win32_host_fixture.h"
#include "tests/support/failures.h"

namespace qav {
namespace {

class Win32NamesTest : public Win32HostTest {};

TEST_F(Win32NamesTest, DeviceNamesAreRefusedAsNoFile) {
  // Each spelling the host rewrites to a device is one too, and none of
  // them is opened (a serial port would hold the run).
  const struct {
    const char* name;
    const char* device;
  } kCases[] = {
      {"NUL", "NUL"},
      {"con", "con"},
      {"LISTS\\AUX.HED", "AUX.HED"},
      {"C:COM1", "COM1"},
      {"lpt9.txt", "lpt9.txt"},
      {"PRN ", "PRN "},
      {"CONOUT$", "CONOUT$"},
      {"NUL\\.", "NUL"},
      {"NUL:", "NUL"},
      {"CON\\.", "CON"},
      {"COM1:", "COM1"},
      {"COM1:DIR1", "COM1"},
      {"nul:DIR1.HED", "nul"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::optional<Failure> failure =
        RaisedBy([&] { host_.OpenForReading(c.name); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), FailureNumber::kBadFileName);
    EXPECT_EQ(failure->context().reason,
              "\"" + std::string(c.device) +
                  "\" is the name of a device, not of a file");
    EXPECT_FAILURE(host_.OpenForWriting(c.name), FailureNumber::kBadFileName);
    EXPECT_FAILURE(host_.InspectWriting(c.name), FailureNumber::kBadFileName);
  }
  // Names that only begin like one are files.
  dir_.Write("CONFIG.HED", "x");
  dir_.Write("COM10", "y");
  dir_.Write("COM0", "z");
  dir_.Write("lpt0.hed", "0");
  EXPECT_EQ(ReadWhole("CONFIG.HED"), "x");
  EXPECT_EQ(ReadWhole("COM10"), "y");
  EXPECT_EQ(ReadWhole("COM0"), "z");
  EXPECT_EQ(ReadWhole("LPT0.HED"), "0");
}

TEST_F(Win32NamesTest, NamesAreCodePage437AndDrivesAreTheHostsOwn) {
  // 82h is e acute in code page 437.
  WriteWhole("CAF\x82.HED", kNew);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / L"CAF\u00e9.HED"));
  EXPECT_EQ(ReadWhole("caf\x90.hed"), kNew);  // 90h: capital E acute
  // A full name with its drive letter, and forward slashes, as they are.
  std::string forward = Name("CAF\x82.HED");
  std::replace(forward.begin(), forward.end(), '\\', '/');
  const HostFile full = host_.OpenForReading(forward);
  char byte = 0;
  EXPECT_EQ(host_.ReadBlock(full, &byte, 1), 1u);
  host_.Close(full);
  // A drive mapped by the environment names its folder.
  const std::string folder = dir_.path().string();
  Win32Host mapped([&](char letter) -> std::optional<std::string> {
    if (letter == 'Q' || letter == 'q') return folder;
    return std::nullopt;
  });
  const HostFile file = mapped.OpenForReading("q:\\CAF\x82.HED");
  mapped.Close(file);
  const HostFile relative = mapped.OpenForReading("Q:caf\x82.hed");
  mapped.Close(relative);
  // The drive alone names its folder too, not the current one.
  for (const char* prefix : {"Q:\\", "Q:"}) {
    SCOPED_TRACE(prefix);
    EXPECT_EQ(mapped.InspectPrefix(prefix).folder, folder + "\\");
    EXPECT_TRUE(mapped.InspectPrefix(prefix).folder_exists);
  }
}

TEST_F(Win32NamesTest, NamesAsGivenAreTheSystemsOwnWithNoDriveMapped) {
  dir_.Write("DIR1.HED", kOld);
  const std::string folder = dir_.path().string();
  const auto drives = [&](char) -> std::optional<std::string> {
    return folder;
  };
  Win32Host given(drives, NameRules::kAsGiven);
  // A drive letter is the host's own drive, mapped or not.
  const HostFile file = given.OpenForReading(Name("DIR1.HED"));
  given.Close(file);
  const std::optional<Failure> missing =
      RaisedBy([&] { given.OpenForReading("Q:DIR1.HED"); });
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->number(), FailureNumber::kDeviceUnavailable);
  EXPECT_EQ(missing->context().reason, "drive Q: does not exist");
  Win32Host configured(drives);
  const HostFile mapped = configured.OpenForReading("Q:DIR1.HED");
  configured.Close(mapped);
  EXPECT_FAILURE(given.OpenForReading("AUX"), FailureNumber::kBadFileName);
}

}  // namespace
}  // namespace qav
