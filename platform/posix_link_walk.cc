// SPDX-License-Identifier: MIT
// The walk along symbolic links (posix_link_walk.h): each step reads the
// link's owner and text from one descriptor of it.
#include "platform/posix_link_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

namespace qav {
namespace {

// The text of the link `link` (an O_PATH descriptor of it), or nothing
// with errno set.
std::optional<std::string> LinkText(int link) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t size = ::readlinkat(link, "", text.data(), text.size());
    if (size < 0) return std::nullopt;
    if (static_cast<std::size_t>(size) < text.size()) {
      text.resize(static_cast<std::size_t>(size));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

// Sets what the entry `walk` now stands at must be, after a link of
// `link_owner`: a link of the runner's may lead anywhere; any other only
// to what its owner owns, or, where nothing is yet, into a folder its owner
// owns, so that it leads nowhere its owner could not write anyway.
std::optional<LinkRefusal> AimFrom(LinkWalk& walk, uid_t link_owner,
                                   const RunAs& run_as, int& error_number) {
  walk.owner.reset();
  walk.make_new = false;
  if (link_owner == run_as.user) return std::nullopt;
  struct stat target;
  const bool found = ::fstatat(walk.folder.get(), walk.name.c_str(), &target,
                               AT_SYMLINK_NOFOLLOW) == 0;
  // Missing: the folder it would be created in stands for it.
  if (!found && (errno != ENOENT || ::fstat(walk.folder.get(), &target) != 0)) {
    error_number = errno;
    return std::nullopt;
  }
  if (!MayFollowLink(link_owner, target.st_uid, run_as)) {
    return LinkRefusal{link_owner, target.st_uid, !found};
  }
  walk.make_new = !found;
  walk.owner = link_owner;
  return std::nullopt;
}

}  // namespace

// A link's text as the folder to look in from the link's own folder ("":
// that folder) and the last part there; a text ending in a slash names
// that folder itself.
FolderAndName SplitLinkText(const std::string& text) {
  const std::size_t slash = text.rfind('/');
  if (slash == std::string::npos) return {"", text};
  std::string name = text.substr(slash + 1);
  return {slash == 0 ? "/" : text.substr(0, slash),
          name.empty() ? "." : std::move(name)};
}

// An O_PATH descriptor of the folder that holds `path` (looked up from
// `at`), or -1 with errno set.
int OpenFolderOf(int at, const std::string& path) {
  const std::string folder = SplitLinkText(path).folder;
  return ::openat(at, folder.empty() ? "." : folder.c_str(),
                  O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Whether what the next step names may be taken, as the walk requires: by
// the owner `found_owner` of what was found there.
std::optional<LinkRefusal> RefusalOf(const LinkWalk& walk, uid_t found_owner) {
  if (!walk.owner || *walk.owner == found_owner) return std::nullopt;
  return LinkRefusal{*walk.owner, found_owner, false};
}

// Follows the link `walk` stands at one step, when the rule lets it: the
// walk then stands at what the link's text names, looked up from the link's
// folder. The link's owner and its text are read from one descriptor of
// it, so a link put in its place meanwhile is never followed by the check
// of another.
LinkStep FollowLink(LinkWalk& walk, const RunAs& run_as) {
  LinkStep step;
  const Descriptor link(::openat(walk.folder.get(), walk.name.c_str(),
                                 O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat link_info;
  if (!link.valid() || ::fstat(link.get(), &link_info) != 0) {
    step.error_number = errno;
    return step;
  }
  if (!S_ISLNK(link_info.st_mode)) {
    step.not_a_link = true;
    return step;
  }
  step.refusal = RefusalOf(walk, link_info.st_uid);
  if (step.refusal) return step;
  const std::optional<std::string> text = LinkText(link.get());
  Descriptor link_folder(OpenFolderOf(walk.folder.get(), walk.name));
  if (!text || !link_folder.valid()) {
    step.error_number = errno;
    return step;
  }
  const FolderAndName target = SplitLinkText(*text);
  Descriptor folder(::openat(
      link_folder.get(), target.folder.empty() ? "." : target.folder.c_str(),
      O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) {
    step.error_number = errno;
    return step;
  }
  walk.folder.Take(folder);
  walk.name = target.name;
  step.refusal = AimFrom(walk, link_info.st_uid, run_as, step.error_number);
  return step;
}

// The diagnostic's reason for `refusal`: whose link, and whose is what it
// names.
std::string RefusalText(const LinkRefusal& refusal) {
  return "symbolic link not followed: it is owned by user " +
         std::to_string(refusal.link_owner) +
         ", who is not the user the run runs as, and " +
         (refusal.in_folder ? "the folder it would create its file in"
                            : "what it names") +
         " is owned by user " + std::to_string(refusal.found_owner);
}

}  // namespace qav
