// SPDX-License-Identifier: MIT
// How a program file name becomes a host path. Names were written for a
// case-blind file system with drive letters and backslashes: either slash
// separates here, and a drive letter must be mapped to a host folder
// (matching case is `FolderNames`).
#ifndef QAV_PLATFORM_HOST_NAMES_H_
#define QAV_PLATFORM_HOST_NAMES_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qav {

// Names are matched without regard to the case of ASCII letters only; every
// other byte must be the same.
inline char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether `a` and `b` are the same name without regard to case.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// Whether `name` begins with a drive: an ASCII letter and ":".
bool StartsWithDriveLetter(std::string_view name);

// The folder the program runs from, which relative names are found in, as
// the host names it; empty when the host cannot say.
std::string CurrentFolder();

// How the names given to the host become host paths: as file names of the
// configuration (`HostPathOf`, then matched without regard to case), or
// as host paths taken as given, byte for byte (a name on a command line).
// A file to read under `kConfigured` or `kGivenFiles` must be one that a
// read comes to the end of; under `kAsGiven` it is opened as the system
// opens it.
enum class NameRules {
  kConfigured,
  kAsGiven,
  kGivenFiles,  // host paths as given, of files a read comes to the end of
};

// Whether names under `rules` are host paths taken as given.
constexpr bool TakesNamesAsGiven(NameRules rules) {
  return rules != NameRules::kConfigured;
}

// Whether a name to read under `rules` must name a file that a read comes
// to the end of: no device, no socket, no FIFO that no process writes to.
constexpr bool ReadsOnlyFiles(NameRules rules) {
  return rules != NameRules::kAsGiven;
}

// Gives the host folder mapped to a drive letter ("C"), or nothing.
using DriveLookup = std::function<std::optional<std::string>(char letter)>;

// The environment variable that maps drive `letter`: QAV40_DRIVE_C for "C:".
std::string DriveVariableName(char letter);

// Reads the drive mapping from the environment.
std::optional<std::string> DriveFromEnvironment(char letter);

// A program file name as a host path: `path`, whose first `literal` bytes
// are the folder a drive letter is mapped to, a host path taken as it is.
struct HostPath {
  std::string path;
  std::size_t literal = 0;
};

// The host path for `name`: backslashes become slashes and "X:" is replaced
// by the folder mapped to drive X (then "X:NAME" and "X:\NAME" both name
// NAME inside that folder). The mapped folder is taken as it is: its
// backslashes stay. Inside it "." and ".." are resolved as written, and
// ".." at the drive's root stays there: "X:\..\OUT\" is "OUT" inside the
// folder, never beside it. Raises 64 "Bad file name" for a name holding a NUL
// byte and 68 "Device unavailable" for a drive that is not mapped. REQUIRES:
// `name` is not empty.
HostPath HostPathOf(std::string_view name, const DriveLookup& drives);

// `name` as a host path taken as given. Raises 64 "Bad file name" for a
// name holding a NUL byte.
std::string LiteralHostPath(std::string_view name);

// The host path for `name` on a host whose own names carry drive letters
// and take either slash: a drive that `drives` maps is replaced as by
// `HostPathOf`, and a name with any other drive letter, the host's own, is
// taken as given. Raises 64 "Bad file name" for a name holding a NUL byte.
std::string DriveHostPathFor(std::string_view name, const DriveLookup& drives);

}  // namespace qav

#endif  // QAV_PLATFORM_HOST_NAMES_H_
