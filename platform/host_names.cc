/*
 * Turns program file names into host paths by text alone, apart from the drive mapping, which
 * comes from a caller's `DriveLookup` or the environment. `HostPathOf` refuses NUL bytes, swaps a
 * drive letter for its folder, then turns backslashes into slashes in what follows.
 * `DriveHostPathFor` puts a check before it, so that an unmapped drive is kept as given instead of
 * raising.
 */
#include "platform/host_names.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "failure/failure.h"

namespace qav {
namespace {

[[noreturn]] void RaiseUnmappedDrive(char letter) {
  const std::string reason = std::string("drive ") + AsciiUpper(letter) +
                             ": is not mapped; set " +
                             DriveVariableName(letter);
  RaiseFailure(FailureNumber::kDeviceUnavailable, reason);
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
    // With C mapped to "/mnt/c", `literal` is 6. Both "C:\F" and "C:F" become "/mnt/c/F", the
    // second through the slash added below, which `literal` does not count.
    host.literal = host.path.size();
    name.remove_prefix(2);
    if (name.empty() || (name[0] != '\\' && name[0] != '/')) host.path += '/';
  }
  // Marks where the program's own name begins, so the replacement leaves backslashes in the mapped
  // folder alone.
  const std::size_t rest = host.path.size();
  host.path += name;
  std::replace(host.path.begin() + static_cast<std::ptrdiff_t>(rest),
               host.path.end(), '\\', '/');
  return host;
}

std::string DriveHostPathFor(std::string_view name, const DriveLookup& drives) {
  if (StartsWithDriveLetter(name) && !drives(name[0])) {
    return LiteralHostPath(name);
  }
  return HostPathOf(name, drives).path;
}

}  // namespace qav
