// SPDX-License-Identifier: MIT
#include "platform/host_names.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "failure/failure.h"

namespace qav {
namespace {

[[noreturn]] void RaiseUnmappedDrive(char letter) {
  const std::string reason = std::string("drive ") + AsciiUpper(letter) +
                             ": is not mapped; set " +
                             DriveVariableName(letter);
  RaiseFailure(FailureNumber::kDeviceUnavailable, reason);
}

// `rest`, what follows a drive's colon in a name, as a path inside the
// drive's folder, beginning with a slash. Either slash separates; "." is
// the folder it stands in and ".." the folder above it, except at the
// drive's root, where ".." stays, as on the system the names were written
// for: no name leads out of the folder its drive is mapped to. Names are
// resolved as written, before any is looked up. A separator at the end
// stays.
std::string InsideDrive(std::string_view rest) {
  std::vector<std::string_view> parts;
  bool ends_in_folder = true;
  for (std::size_t start = 0;;) {
    const std::size_t end = rest.find_first_of("\\/", start);
    const std::string_view part =
        rest.substr(start, end == std::string_view::npos ? end : end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (end == std::string_view::npos) {
      ends_in_folder = part.empty() || part == "." || part == "..";
      break;
    }
    start = end + 1;
  }
  std::string path;
  for (const std::string_view part : parts) {
    path += '/';
    path += part;
  }
  if (parts.empty() || ends_in_folder) path += '/';
  return path;
}

// A C string ends at its first NUL, so a host call would see a shorter, different name.
void RequireNoNulByte(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) {
    RaiseFailure(FailureNumber::kBadFileName, "the name holds a NUL byte");
  }
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because `std::equal` reads as many bytes of `b` as `a` has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

bool StartsWithDriveLetter(std::string_view name) {
  const char c = name.empty() ? '\0' : name[0];
  return name.size() >= 2 && name[1] == ':' &&
         ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

std::string CurrentFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.string();
}

std::string DriveVariableName(char letter) {
  return std::string("QAV40_DRIVE_") + AsciiUpper(letter);
}

std::optional<std::string> DriveFromEnvironment(char letter) {
  const char* folder = std::getenv(DriveVariableName(letter).c_str());
  // A variable set to nothing counts as unmapped, just like an unset one.
  if (folder == nullptr || *folder == '\0') return std::nullopt;
  return std::string(folder);
}

std::string LiteralHostPath(std::string_view name) {
  RequireNoNulByte(name);
  return std::string(name);
}

HostPath HostPathOf(std::string_view name, const DriveLookup& drives) {
  RequireNoNulByte(name);
  HostPath host;
  if (StartsWithDriveLetter(name)) {
    const std::optional<std::string> folder = drives(name[0]);
    if (!folder) RaiseUnmappedDrive(name[0]);
    // The drive's folder is a host path: a backslash in it is a byte of a
    // name, and its case is its own.
    host.path = *folder;
    host.literal = host.path.size();
    host.path += InsideDrive(name.substr(2));
    return host;
  }
  host.path = name;
  std::replace(host.path.begin(), host.path.end(), '\\', '/');
  return host;
}

std::string DriveHostPathFor(std::string_view name, const DriveLookup& drives) {
  if (StartsWithDriveLetter(name) && !drives(name[0])) {
    return LiteralHostPath(name);
  }
  return HostPathOf(name, drives).path;
}

}  // namespace qav
