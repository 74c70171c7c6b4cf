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

// `name` with a mapped drive letter replaced by its folder; with an
// unmapped one either raised (`real_drives` false) or left as it is.
std::string MapDrive(std::string_view name, const DriveLookup& drives,
                     bool real_drives) {
  if (name.find('\0') != std::string_view::npos) {
    RaiseFailure(FailureNumber::kBadFileName, "the name holds a NUL byte");
  }
  std::string path;
  if (StartsWithDriveLetter(name)) {
    const std::optional<std::string> folder = drives(name[0]);
    if (!folder && real_drives) return std::string(name);
    if (!folder) RaiseUnmappedDrive(name[0]);
    path = *folder;
    name.remove_prefix(2);
    if (name.empty() || (name[0] != '\\' && name[0] != '/')) path += '/';
  }
  path += name;
  return path;
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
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
  if (folder == nullptr || *folder == '\0') return std::nullopt;
  return std::string(folder);
}

std::string HostPathFor(std::string_view name, const DriveLookup& drives) {
  std::string path = MapDrive(name, drives, false);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string DriveHostPathFor(std::string_view name, const DriveLookup& drives) {
  return MapDrive(name, drives, true);
}

}  // namespace qav
