#include "platform/host_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "failure/failure.h"

namespace qav {
namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

bool IsMissing(int error_number) {
  return error_number == ENOENT || error_number == ENOTDIR;
}

bool Exists(const std::string& path, HostOperation operation) {
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0) return true;
  if (IsMissing(errno)) return false;
  RaiseHostFailure(operation, errno);
}

// The entry of `folder` whose name equals `component` ignoring case; of
// several, the one first in byte order, so the choice does not depend on the
// order in which the folder lists them.
std::optional<std::string> FindIgnoringCase(const std::string& folder,
                                            std::string_view component,
                                            HostOperation operation) {
  const std::string where = folder.empty() ? "." : folder;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(where.c_str()), ::closedir);
  if (!dir) {
    if (IsMissing(errno)) return std::nullopt;
    RaiseHostFailure(operation, errno);
  }
  std::optional<std::string> best;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) break;
    std::string_view entry_name = entry->d_name;
    if (SameIgnoringCase(entry_name, component) &&
        (!best || entry_name < *best)) {
      best = std::string(entry_name);
    }
  }
  if (errno != 0) RaiseHostFailure(operation, errno);
  return best;
}

[[noreturn]] void RaiseUnmappedDrive(char letter) {
  const std::string reason = std::string("drive ") + AsciiUpper(letter) +
                             ": is not mapped; set " +
                             DriveVariableName(letter);
  RaiseFailure(FailureNumber::kDeviceUnavailable, reason);
}

}  // namespace

std::string DriveVariableName(char letter) {
  return std::string("QAV40_DRIVE_") + AsciiUpper(letter);
}

std::optional<std::string> DriveFromEnvironment(char letter) {
  const char* folder = std::getenv(DriveVariableName(letter).c_str());
  if (folder == nullptr || *folder == '\0') return std::nullopt;
  return std::string(folder);
}

std::string HostPathFor(std::string_view name, const DriveLookup& drives) {
  if (name.find('\0') != std::string_view::npos) {
    RaiseFailure(FailureNumber::kBadFileName, "the name holds a NUL byte");
  }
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

std::string MatchExistingCase(const std::string& path,
                              HostOperation operation) {
  if (path.empty() || Exists(path, operation)) return path;
  std::string matched = path[0] == '/' ? "/" : "";
  std::size_t start = matched.size();
  while (start < path.size()) {
    std::size_t stop = std::min(path.find('/', start), path.size());
    const std::string_view component(path.data() + start, stop - start);
    const std::string candidate = matched + std::string(component);
    if (component.empty() || Exists(candidate, operation)) {
      matched = candidate;
    } else if (auto found = FindIgnoringCase(matched, component, operation)) {
      matched += *found;
    } else {
      return matched + path.substr(start);
    }
    if (stop < path.size()) matched += '/';
    start = stop + 1;
  }
  return matched;
}

}  // namespace qav
