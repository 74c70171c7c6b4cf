// SPDX-License-Identifier: MIT
// The device names of a Windows host, on their own: the host itself turns
// some of them into device paths before they are looked at again, which
// would hide a fault of the rule.
#include "platform/device_names.h"

#include <gtest/gtest.h>

#include <string_view>

namespace qav {
namespace {

TEST(DeviceNamesTest, ADeviceNameIsOneBeforeAnyExtensionColonOrBlanks) {
  const struct {
    std::string_view component;
    bool device;
  } kCases[] = {
      {"NUL", true},      {"nul", true},       {"NUL.HED", true},
      {"NUL:", true},     {"COM1:DIR1", true}, {"con:.x", true},
      {"AUX .HED", true}, {"PRN  :", true},    {"LPT9", true},
      {"com5.txt", true}, {"CONIN$", true},    {"conout$.log", true},
      {"CLOCK$", true},   {"CONFIG$:x", true}, {"COM0", false},
      {"COM10", false},   {"LPT", false},      {"NULL", false},
      {"NUL1", false},    {"XNUL", false},     {"DIR1.HED", false},
      {" NUL", false},    {"", false},         {"CON-1", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.component);
    EXPECT_EQ(IsDeviceName(c.component), c.device);
  }
}

}  // namespace
}  // namespace qav
