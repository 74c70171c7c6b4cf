#include "platform/whole_replacement.h"

#include <sys/stat.h>

#include <cerrno>

namespace qav {

std::string TemporaryPathFor(const std::string& path, pid_t pid) {
  return TemporaryNameFor(std::string_view(path),
                          static_cast<std::uint32_t>(pid));
}

std::optional<pid_t> LeftoverProcess(std::string_view entry,
                                     std::string_view file_name) {
  const std::optional<std::uint32_t> process =
      LeftoverProcessOf(entry, file_name);
  if (!process) return std::nullopt;
  return static_cast<pid_t>(*process);
}

Rewrite RewriteFor(const OldFile& old, const RunAs& run_as) {
  // A count of no links is a file that another run is replacing at this
  // moment: only a second name is something a user set up.
  if (!S_ISREG(old.mode) || old.links > 1 || old.extended_attributes) {
    return Rewrite::kInPlace;
  }
  if (old.owner == run_as.user && old.group == run_as.group) {
    return Rewrite::kReplace;
  }
  // Only the superuser can give a file to another user; the owner can
  // give it any of the groups it belongs to, which only the change tells.
  if (old.owner != run_as.user && run_as.user != 0) return Rewrite::kInPlace;
  return Rewrite::kReplaceWithOwner;
}

bool FollowsLink(uid_t link_owner, uid_t target_owner, const RunAs& run_as) {
  return link_owner == run_as.user || link_owner == target_owner;
}

bool NeedsModeSet(mode_t mode, mode_t umask) {
  return (mode & umask & 0777) != 0 || (mode & 07000) != 0;
}

bool RefusesTemporaryName(int error_number) {
  return error_number == EACCES || error_number == EPERM ||
         error_number == ENAMETOOLONG || error_number == EEXIST;
}

}  // namespace qav
