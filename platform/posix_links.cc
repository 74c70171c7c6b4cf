// SPDX-License-Identifier: MIT
// Opening a file through its symbolic links as PosixHost does, one link at
// a time: a link is followed only when `MayFollowLink` allows it, the owner
// of what it names is checked again on what is opened, and a FIFO that no
// process reads refuses a writer at once instead of holding the run. A file
// to read is opened from its folder and read only by that folder's rules:
// its hard links, who may read it, whose FIFO it is.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "platform/posix_calls.h"
#include "platform/posix_host.h"
#include "platform/posix_link_walk.h"

namespace qav {
namespace {

[[noreturn]] void RaiseRefusedLink(const LinkRefusal& refusal,
                                   HostOperation operation) {
  const std::string reason = RefusalText(refusal);
  RaiseFailure(FailureFor(operation, EACCES), HostError{EACCES, reason});
}

// A FIFO opened without waiting and with no reader refuses with ENXIO.
[[noreturn]] void RaiseRefusedOpen(const LinkWalk& walk, int error_number,
                                   HostOperation operation) {
  struct stat info;
  if (error_number == ENXIO &&
      ::fstatat(walk.folder.get(), walk.name.c_str(), &info,
                AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISFIFO(info.st_mode)) {
    RaiseFailure(FailureFor(operation, ENXIO),
                 HostError{ENXIO, kFifoWithoutReaderReason});
  }
  RaiseHostFailure(operation, error_number);
}

// Takes back the O_NONBLOCK that the open with `flags` was made with, for
// a file of status `info`: what is written then waits for the reader of a
// FIFO, as any writing does.
int Blocking(int fd, int flags, const struct stat& info) {
  if (!TakeBackNonBlocking(fd, flags, info.st_mode)) {
    const int error_number = errno;
    ::close(fd);
    RaiseHostFailure(HostOperation::kOpenForWriting, error_number);
  }
  return fd;
}

// The file `fd` just opened where `walk` stands, when the walk may take
// it: one that a link of another user's names must be that user's (it may
// have been put there since the link was looked at), unless the open made
// it. Its status in `info`.
int Taken(int fd, const LinkWalk& walk, bool made, HostOperation operation,
          struct stat& info) {
  if (::fstat(fd, &info) != 0) {
    const int error_number = errno;
    ::close(fd);
    RaiseHostFailure(operation, error_number);
  }
  const std::optional<LinkRefusal> refusal =
      made ? std::nullopt : RefusalOf(walk, info.st_uid);
  if (refusal) {
    ::close(fd);
    RaiseRefusedLink(*refusal, operation);
  }
  return fd;
}

[[noreturn]] void RaiseNotWrittenInPlace(int file, const std::string& reason) {
  ::close(file);
  RaiseFailure(FailureFor(HostOperation::kOpenForWriting, EACCES),
               HostError{EACCES, reason});
}

// Whether the file `file`, of status `info`, opened to be written in place
// where `walk` stands, may be: it must be the file the header's look-up
// found (`looked_up`, when that was no link), not one put in its place
// since; and a plain file with a second name is written in place only
// where `MayWriteInPlace` allows it, by its folder as it is now. Raises
// the refusal, with the file closed.
void CheckInPlace(int file, const struct stat& info, const LinkWalk& walk,
                  const struct stat* looked_up, const RunAs& run_as) {
  if (looked_up != nullptr &&
      (info.st_ino != looked_up->st_ino || info.st_dev != looked_up->st_dev)) {
    RaiseNotWrittenInPlace(file, ChangedSinceLookUpReason());
  }
  if (!S_ISREG(info.st_mode) || info.st_nlink <= 1) return;
  // The hard-link rule, on what was opened: the folder's status is asked
  // only for a file with a second name.
  OldFile old{info.st_mode, info.st_nlink, info.st_uid,
              info.st_gid,  S_IWOTH,       0};
  struct stat folder_info;
  if (::fstat(walk.folder.get(), &folder_info) == 0) {
    old.folder_mode = folder_info.st_mode;
    old.folder_owner = folder_info.st_uid;
  }
  if (!MayWriteInPlace(old, run_as)) {
    RaiseNotWrittenInPlace(file, NotWrittenInPlaceReason(info.st_nlink));
  }
}

[[noreturn]] void RaiseRefusedReading(int file, const std::string& reason) {
  ::close(file);
  RaiseFailure(FailureFor(HostOperation::kOpenForReading, EACCES),
               HostError{EACCES, reason});
}

// Whether others than the owner of a folder of status `folder` may make,
// rename and remove names in it.
bool SharedFolder(const struct stat& folder) {
  return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// A file with a second hard link could have been given its name by anyone
// who may write in its folder, with the file any user's: it is read only
// in a folder that none but its owner may write in, when that owner owns
// the file or is the user the run runs as. Nothing where it may be read.
std::optional<std::string> HardLinksRefusal(const struct stat& info,
                                            const struct stat& folder,
                                            const RunAs& run_as) {
  if (S_ISDIR(info.st_mode) || info.st_nlink <= 1) return std::nullopt;
  const std::string links =
      "not read: it has " + std::to_string(info.st_nlink) + " hard links";
  if (SharedFolder(folder)) {
    return links + " in a folder that others than its owner may write in";
  }
  if (folder.st_uid != info.st_uid && folder.st_uid != run_as.user) {
    return links + ", it is owned by user " + std::to_string(info.st_uid) +
           ", and its folder by user " + std::to_string(folder.st_uid);
  }
  return std::nullopt;
}

// A file that someone who may write in its folder could not read is not
// read: a name there may be theirs, given to a file they could not read (a
// hard link that outlived the file's other name, once that was replaced),
// and what is read goes into headers and warnings that others read.
// Whoever may write in a folder that others may write in must be able to
// read the file by its bit for others; in a folder its group may write in,
// by that or by its group's bit where the file has the folder's group.
std::optional<std::string> UnreadableRefusal(const struct stat& info,
                                             const struct stat& folder) {
  if (S_ISDIR(info.st_mode)) return std::nullopt;
  const bool others_read = (info.st_mode & S_IROTH) != 0;
  if ((folder.st_mode & S_IWOTH) != 0 && !others_read) {
    return std::string(
        "not read: others may write in its folder, and they may not read it");
  }
  const bool group_read =
      info.st_gid == folder.st_gid && (info.st_mode & S_IRGRP) != 0;
  if ((folder.st_mode & S_IWGRP) != 0 && !others_read && !group_read) {
    return "not read: group " + std::to_string(folder.st_gid) +
           " may write in its folder, and neither it nor others may read it";
  }
  return std::nullopt;
}

// A FIFO is read until every writer has closed it, which another user's
// writer need never do: in a folder that others than its owner may write
// in, a FIFO is read only when it is the folder owner's or the user's the
// run runs as.
std::optional<std::string> FifoRefusal(const struct stat& info,
                                       const struct stat& folder,
                                       const RunAs& run_as) {
  if (!S_ISFIFO(info.st_mode) || !SharedFolder(folder) ||
      info.st_uid == run_as.user || info.st_uid == folder.st_uid) {
    return std::nullopt;
  }
  return "FIFO not read: it is owned by user " + std::to_string(info.st_uid) +
         ", who is not the user the run runs as, in a folder of user " +
         std::to_string(folder.st_uid) +
         "'s that others than its owner may write in";
}

// Whether a rule of the folder can refuse to read a file of status `info`:
// one with a second hard link, one that others may not read, a FIFO. Only
// then is the folder's status asked.
bool FolderRulesApply(const struct stat& info) {
  return !S_ISDIR(info.st_mode) &&
         (info.st_nlink > 1 || (info.st_mode & S_IROTH) == 0 ||
          S_ISFIFO(info.st_mode));
}

// Whether a file read by its name, opened as `file` (of status `info`) from
// the folder `folder` (a descriptor, or AT_FDCWD), may be read by the rules
// of a folder others may write in. Raises the refusal, with the file
// closed.
void CheckReadingRules(int file, const struct stat& info, int folder,
                       const RunAs& run_as) {
  if (!FolderRulesApply(info)) return;
  struct stat folder_info;
  if (::fstatat(folder, "", &folder_info, AT_EMPTY_PATH) != 0) {
    const int error_number = errno;
    ::close(file);
    RaiseHostFailure(HostOperation::kOpenForReading, error_number);
  }
  std::optional<std::string> reason =
      HardLinksRefusal(info, folder_info, run_as);
  if (!reason) reason = UnreadableRefusal(info, folder_info);
  if (!reason) reason = FifoRefusal(info, folder_info, run_as);
  if (reason) RaiseRefusedReading(file, *reason);
}

}  // namespace

int PosixHost::OpenFollowingOwnLinks(int at, const std::string& name,
                                     bool create,
                                     const struct stat* looked_up) {
  LinkWalk walk(at, name);
  bool through_link = false;
  for (int steps = 0;;) {
    // A link to a missing file creates that file.
    const bool creates = create || through_link;
    const HostOperation operation =
        creates ? HostOperation::kCreate : HostOperation::kOpenForWriting;
    const bool made_new = creates && walk.make_new;
    const int flags = O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC |
                      O_NOCTTY | (creates ? O_CREAT : 0) |
                      (made_new ? O_EXCL : 0);
    int fd;
    do {
      fd = ::openat(walk.folder.get(), walk.name.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      struct stat info;
      Taken(fd, walk, made_new, operation, info);
      CheckInPlace(fd, info, walk, looked_up, run_as_);
      return Blocking(fd, flags, info);
    }
    if (++steps > kMostLinks) RaiseHostFailure(operation, ELOOP);
    // Made since the look-up: taken only as its owner allows.
    if (errno == EEXIST && made_new) {
      walk.make_new = false;
      continue;
    }
    // With O_NOFOLLOW only a link as the last part gives ELOOP.
    if (errno != ELOOP) {
      if (errno == ENOENT && !creates) return -1;
      RaiseRefusedOpen(walk, errno, operation);
    }
    const LinkStep step = FollowLink(walk, run_as_);
    if (step.refusal) RaiseRefusedLink(*step.refusal, operation);
    if (step.error_number != 0) {
      RaiseHostFailure(operation, step.error_number);
    }
    // A link replaced meanwhile by a file: opened again as that file.
    through_link = through_link || !step.not_a_link;
  }
}

int PosixHost::OpenReadingOwnLinks(const std::string& folder,
                                   const std::string& name, int flags,
                                   struct stat& info) {
  constexpr HostOperation kOperation = HostOperation::kOpenForReading;
  // The listing's read takes the folder's identity for the run: its header
  // is written in this same folder.
  const int at = folder_names_.Held(folder);
  if (at < 0) return -1;
  LinkWalk walk(at, name);
  for (int steps = 0;;) {
    // The file is opened from a descriptor of its folder (the walk's own
    // where the name has no folder part), so that the folder whose rules it
    // is read by is the one it was found in.
    const FolderAndName split = SplitLinkText(walk.name);
    Descriptor held;
    if (!split.folder.empty()) {
      held.Reset(OpenFolderOf(walk.folder.get(), walk.name));
      if (!held.valid()) return -1;
    }
    const int holder = split.folder.empty() ? walk.folder.get() : held.get();
    int fd;
    do {
      fd = ::openat(holder, split.name.c_str(),
                    flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      CheckReadingRules(Taken(fd, walk, false, kOperation, info), info, holder,
                        run_as_);
      return fd;
    }
    // A link to a missing file is a missing file; any other refusal of the
    // open is the caller's to raise.
    if (errno != ELOOP) return -1;
    if (++steps > kMostLinks) RaiseHostFailure(kOperation, ELOOP);
    const LinkStep step = FollowLink(walk, run_as_);
    if (step.refusal) RaiseRefusedLink(*step.refusal, kOperation);
    if (step.error_number == ENOENT) {
      errno = ENOENT;
      return -1;
    }
    if (step.error_number != 0) RaiseHostFailure(kOperation, step.error_number);
  }
}

std::optional<std::string> PosixHost::RefusedLinkReason(
    const std::string& folder, const std::string& name) {
  LinkWalk walk(JoinHostPath(folder, name));
  for (int links = 0; links < kMostLinks; ++links) {
    struct stat info;
    if (::fstatat(walk.folder.get(), walk.name.c_str(), &info,
                  AT_SYMLINK_NOFOLLOW) != 0) {
      return std::nullopt;
    }
    if (!S_ISLNK(info.st_mode)) {
      const std::optional<LinkRefusal> refusal = RefusalOf(walk, info.st_uid);
      if (!refusal) return std::nullopt;
      return RefusalText(*refusal);
    }
    const LinkStep step = FollowLink(walk, run_as_);
    if (step.refusal) return RefusalText(*step.refusal);
    if (step.error_number != 0 || step.not_a_link) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace qav
