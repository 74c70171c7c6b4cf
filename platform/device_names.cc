// SPDX-License-Identifier: MIT
#include "platform/device_names.h"

#include <array>
#include <string>

#include "platform/host_names.h"

namespace qav {
namespace {

constexpr std::array<std::string_view, 8> kDeviceNames = {
    "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$", "CONFIG$"};

}  // namespace

bool IsDeviceName(std::string_view component) {
  std::string_view base = component.substr(0, component.find_first_of(".:"));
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

}  // namespace qav
