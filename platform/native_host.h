// The host the programs run on: `NativeHost`, the host of the system they
// were built for; each host also gives `OpenClosedStandardHandles`, which
// main() calls before anything is opened.
#ifndef QAV_PLATFORM_NATIVE_HOST_H_
#define QAV_PLATFORM_NATIVE_HOST_H_

#ifdef _WIN32
#include "platform/win32_host.h"
#else
#include "platform/posix_host.h"
#endif

namespace qav {

#ifdef _WIN32
using NativeHost = Win32Host;
#else
using NativeHost = PosixHost;
#endif

}  // namespace qav

#endif  // QAV_PLATFORM_NATIVE_HOST_H_
