// SPDX-License-Identifier: MIT
// The last part of a host path, on the host this build is for: every rule
// for where a name's folder ends. A POSIX path separates its folders with
// '/' (a backslash is a byte of a name); a Windows path with either slash,
// and the colon of a drive letter that begins it ends its folder part too
// ("C:NAME").
#ifndef QAV_PLATFORM_HOST_PATHS_H_
#define QAV_PLATFORM_HOST_PATHS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace qav {

#ifdef _WIN32
inline constexpr bool kHostTakesBackslashes = true;
// Every byte after which the last part of a host path may begin: the
// folder separators, and a drive's colon.
inline constexpr std::string_view kHostFolderEnds = "\\/:";
#else
inline constexpr bool kHostTakesBackslashes = false;
inline constexpr std::string_view kHostFolderEnds = "/";
#endif

// Whether `c` separates the folders of a host path, in a path of bytes or
// (on Windows) of UTF-16 units.
template <typename Char>
constexpr bool IsPathSeparator(Char c) {
  return c == Char('/') || (kHostTakesBackslashes && c == Char('\\'));
}

// Where the last part of `path` starts: after its last separator, or on
// Windows after the colon of the drive letter it begins with; 0 when it
// has no folder part.
template <typename Char>
std::size_t LastComponentStart(std::basic_string_view<Char> path) {
  std::size_t start = path.size();
  while (start > 0 && !IsPathSeparator(path[start - 1]) &&
         !(kHostTakesBackslashes && start == 2 && path[1] == Char(':'))) {
    --start;
  }
  return start;
}

// A host path split at its last slash: `folder` (empty for the current
// folder, "/" for the root) and the file's `name` in it.
struct FolderAndName {
  std::string folder;
  std::string name;
};

inline FolderAndName SplitHostPath(const std::string& path) {
  const std::size_t name_at = LastComponentStart(std::string_view(path));
  if (name_at == 0) return {"", path};
  return {name_at == 1 ? "/" : path.substr(0, name_at - 1),
          path.substr(name_at)};
}

// `name` inside `folder`, with the slash that `SplitHostPath` took away.
inline std::string JoinHostPath(const std::string& folder,
                                std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path = folder;
  if (folder != "/") path += '/';
  path += name;
  return path;
}

}  // namespace qav

#endif  // QAV_PLATFORM_HOST_PATHS_H_
