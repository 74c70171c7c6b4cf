// SPDX-License-Identifier: MIT
#include "platform/posix_writing_rules.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace qav {

bool MayWriteInPlace(const OldFile& old, const RunAs& run_as) {
  if (!S_ISREG(old.mode) || old.links <= 1) return true;
  const bool others_write = (old.folder_mode & (S_IWGRP | S_IWOTH)) != 0;
  return !others_write &&
         (old.folder_owner == old.owner || old.folder_owner == run_as.user);
}

std::string NotWrittenInPlaceReason(nlink_t links) {
  return "the file has " + std::to_string(links) +
         " names, one of which another user may have made, so it is not "
         "written in place, and it cannot be replaced whole";
}

std::string ChangedSinceLookUpReason() {
  return "the file was replaced since it was looked up, so it is not written "
         "in place";
}

Rewrite RewriteFor(const OldFile& old, const RunAs& run_as) {
  // A count of no links is a file that another run is replacing at this
  // moment: only a second name is something a user set up.
  if (!S_ISREG(old.mode) || (old.links > 1 && MayWriteInPlace(old, run_as))) {
    return Rewrite::kInPlace;
  }
  // Only the superuser can give a file to another user; the owner can
  // give it any of the groups it belongs to, which only the change tells.
  if (old.owner != run_as.user && run_as.user != 0) return Rewrite::kInPlace;
  return Rewrite::kReplace;
}

bool MayFollowLink(uid_t link_owner, uid_t target_owner, const RunAs& run_as) {
  return link_owner == run_as.user || link_owner == target_owner;
}

bool CarriesAttribute(std::string_view name) {
  return name == "system.posix_acl_access" || name.starts_with("security.");
}

std::optional<std::vector<AttributeChange>> AttributeChanges(
    const Attributes& old, const Attributes& made) {
  std::vector<AttributeChange> changes;
  for (const auto& [name, value] : old) {
    const auto got = made.find(name);
    if (got != made.end() && got->second == value) continue;
    if (!CarriesAttribute(name)) return std::nullopt;
    changes.push_back({name, value});
  }
  for (const auto& [name, value] : made) {
    if (old.contains(name)) continue;
    if (!CarriesAttribute(name)) return std::nullopt;
    changes.push_back({name, std::nullopt});
  }
  return changes;
}

bool RefusesTemporaryName(int error_number) {
  return error_number == EACCES || error_number == EPERM ||
         error_number == ENAMETOOLONG;
}

}  // namespace qav
