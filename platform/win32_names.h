// SPDX-License-Identifier: MIT
// Program file names as the Windows host's own paths (win32_names.cc): code
// page 437 to UTF-16, mapped drives, device names refused.
#ifndef QAV_PLATFORM_WIN32_NAMES_H_
#define QAV_PLATFORM_WIN32_NAMES_H_

#include <string>
#include <string_view>

#include "platform/host_names.h"

namespace qav {

// `name` as the full UTF-16 path the host opens, made full from the current
// drive and folder: a program file name in code page 437 with a mapped
// drive replaced by its folder, or with names taken as given a host path
// as given, in the 8-bit form of its UTF-16 (`NarrowFromWide`: a name on a
// command line).
// Raises 64 "Bad file name" for a name the host cannot take, and for a
// device name (CON, NUL, COM1, ...), which names no file.
std::wstring Win32PathFor(std::string_view name, const DriveLookup& drives,
                          NameRules rules = NameRules::kConfigured);

// The folder part of a full path, with its last separator ("C:\" keeps it).
std::wstring FolderOf(const std::wstring& path);

}  // namespace qav

#endif  // QAV_PLATFORM_WIN32_NAMES_H_
