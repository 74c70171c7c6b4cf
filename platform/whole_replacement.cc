#include "platform/whole_replacement.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <limits>

#include "platform/host_names.h"

namespace qav {

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string_view LastComponentOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string TemporaryPathFor(const std::string& path, pid_t pid) {
  const std::size_t name_at = path.size() - LastComponentOf(path).size();
  std::string temporary = path.substr(0, name_at);
  temporary += '.';
  temporary.append(path, name_at);
  temporary += kTemporaryMark;
  temporary += std::to_string(pid);
  return temporary;
}

std::optional<pid_t> LeftoverProcess(std::string_view entry,
                                     std::string_view file_name) {
  const std::size_t prefix = 1 + file_name.size() + kTemporaryMark.size();
  if (entry.size() <= prefix || entry[0] != '.' ||
      !SameIgnoringCase(entry.substr(1, file_name.size()), file_name) ||
      entry.substr(1 + file_name.size(), kTemporaryMark.size()) !=
          kTemporaryMark) {
    return std::nullopt;
  }
  const std::string_view digits = entry.substr(prefix);
  if (digits[0] < '1' || digits[0] > '9') return std::nullopt;
  pid_t pid = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return pid;
}

Rewrite RewriteFor(const OldFile& old, const Runner& runner) {
  // A count of no links is a file that another run is replacing at this
  // moment: only a second name is something a user set up.
  if (!S_ISREG(old.mode) || old.links > 1 || old.extended_attributes) {
    return Rewrite::kInPlace;
  }
  if (old.owner == runner.user && old.group == runner.group) {
    return Rewrite::kReplace;
  }
  // Only the superuser can give a file to another user; the owner can
  // give it any of the groups it belongs to, which only the change tells.
  if (old.owner != runner.user && runner.user != 0) return Rewrite::kInPlace;
  return Rewrite::kReplaceWithOwner;
}

bool FollowsLink(uid_t link_owner, uid_t folder_owner, const Runner& runner) {
  return link_owner == runner.user || link_owner == folder_owner;
}

bool NeedsModeSet(mode_t mode, mode_t umask) {
  return (mode & umask & 0777) != 0 || (mode & 07000) != 0;
}

bool RefusesTemporaryName(int error_number) {
  return error_number == EACCES || error_number == EPERM ||
         error_number == ENAMETOOLONG || error_number == EEXIST;
}

}  // namespace qav
