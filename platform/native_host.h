// SPDX-License-Identifier: MIT
// The host the programs run on: `NativeHost`, the host of the system they
// were built for, what is fixed about that host for the whole build, and
// what main() asks of it before anything is opened. The top of platform/:
// nothing in it includes this header.
#ifndef QAV_PLATFORM_NATIVE_HOST_H_
#define QAV_PLATFORM_NATIVE_HOST_H_

#ifdef _WIN32
#include "platform/win32_host.h"
#else
#include "platform/posix_host.h"
#endif
#include "platform/standard_handles.h"

namespace qav {

#ifdef _WIN32
using NativeHost = Win32Host;
// On Windows a name is Unicode text, given in the 8-bit form of its UTF-16
// (`NarrowFromWide`).
inline constexpr bool kHostNamesAreUnicode = true;
#else
using NativeHost = PosixHost;
// On POSIX a name is bytes.
inline constexpr bool kHostNamesAreUnicode = false;
#endif

}  // namespace qav

#endif  // QAV_PLATFORM_NATIVE_HOST_H_
