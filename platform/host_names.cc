#include "platform/host_names.h"

#include <algorithm>
#include <cstdlib>

#include "failure/failure.h"

namespace qav {
namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

[[noreturn]] void RaiseUnmappedDrive(char letter) {
  const std::string reason = std::string("drive ") + AsciiUpper(letter) +
                             ": is not mapped; set " +
                             DriveVariableName(letter);
  RaiseFailure(FailureNumber::kDeviceUnavailable, reason);
}

void RequireNoNulByte(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) {
    RaiseFailure(FailureNumber::kBadFileName, "the name holds a NUL byte");
  }
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

std::string DriveVariableName(char letter) {
  return std::string("QAV40_DRIVE_") + AsciiUpper(letter);
}

std::optional<std::string> DriveFromEnvironment(char letter) {
  const char* folder = std::getenv(DriveVariableName(letter).c_str());
  if (folder == nullptr || *folder == '\0') return std::nullopt;
  return std::string(folder);
}

std::string LiteralHostPath(std::string_view name) {
  RequireNoNulByte(name);
  return std::string(name);
}

std::string HostPathFor(std::string_view name, const DriveLookup& drives) {
  RequireNoNulByte(name);
  std::string path;
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') {
    const std::optional<std::string> folder = drives(name[0]);
    if (!folder) RaiseUnmappedDrive(name[0]);
    path = *folder;
    name.remove_prefix(2);
    if (name.empty() || (name[0] != '\\' && name[0] != '/')) path += '/';
  }
  path += name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace qav
