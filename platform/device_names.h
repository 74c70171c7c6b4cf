// SPDX-License-Identifier: MIT
// The names a Windows host keeps for its devices, in any folder and with
// any extension: opening one of them opens the device, not a file. Known
// to every build, so that the rule is held on every machine; only the
// Windows host refuses such a name.
#ifndef QAV_PLATFORM_DEVICE_NAMES_H_
#define QAV_PLATFORM_DEVICE_NAMES_H_

#include <string_view>

namespace qav {

// Whether `component`, a last path component, names a device: CON, PRN,
// AUX, NUL, CONIN$, CONOUT$, CLOCK$, CONFIG$, or COM or LPT and a digit 1
// to 9, in any case, before any extension, colon or trailing blanks.
bool IsDeviceName(std::string_view component);

}  // namespace qav

#endif  // QAV_PLATFORM_DEVICE_NAMES_H_
