// SPDX-License-Identifier: MIT
// The look-ups of PosixHost that open nothing: where a name prefix lies,
// and what opening a file for writing would meet.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "platform/host_names.h"
#include "platform/posix_calls.h"
#include "platform/posix_host.h"
#include "platform/posix_link_walk.h"
#include "platform/posix_replacement.h"
#include "platform/posix_writing_rules.h"

namespace qav {
namespace {

// The status of `path` ("" the current folder); false when it is missing.
// Any other refusal is a failure of `operation`.
bool StatusOf(const std::string& path, HostOperation operation,
              struct stat& info) {
  if (::stat(path.empty() ? "." : path.c_str(), &info) == 0) return true;
  if (IsMissing(errno)) return false;
  RaiseHostFailure(operation, errno);
}

bool IsFolder(const std::string& path, HostOperation operation) {
  struct stat info;
  return StatusOf(path, operation, info) && S_ISDIR(info.st_mode);
}

// 0 when the effective user may do `mode` on `path`, else the refusal.
int AccessRefusal(const std::string& path, int mode) {
  if (::faccessat(AT_FDCWD, path.empty() ? "." : path.c_str(), mode,
                  AT_EACCESS) == 0) {
    return 0;
  }
  return errno;
}

// The text of the symbolic link `path`, or nothing when it is none or
// cannot be read.
std::optional<std::string> LinkText(const std::string& path) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t size = ::readlink(path.c_str(), text.data(), text.size());
    if (size < 0) return std::nullopt;
    if (static_cast<std::size_t>(size) < text.size()) {
      text.resize(static_cast<std::size_t>(size));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

// The folder that opening the link `path` to write creates its missing
// file in: the folder of the last name its links lead to, each link's
// text taken from the folder that holds it.
std::string CreatingFolder(std::string path) {
  for (int links = 0; links < kMostLinks; ++links) {
    std::optional<std::string> text = LinkText(path);
    if (!text) break;
    path = text->starts_with('/')
               ? std::move(*text)
               : JoinHostPath(SplitHostPath(path).folder, *text);
  }
  return SplitHostPath(path).folder;
}

// What creating a file in `folder` (as matched, read) would meet. A
// missing folder is "path not found", for the missing entry.
WritingPlace InspectMissing(const std::string& folder, bool is_folder) {
  if (!is_folder) {
    return {WritingOutlook::kMissingFolder,
            FailureFor(HostOperation::kOpenForWriting, ENOTDIR), ENOENT,
            HostErrorText(ENOENT)};
  }
  if (const int refusal = AccessRefusal(folder, W_OK | X_OK)) {
    return RefusedPlace(WritingOutlook::kRefusingFolder, HostOperation::kCreate,
                        refusal);
  }
  return {WritingOutlook::kNewFile, FailureNumber::kFileNotFound};
}

// Why a run refuses the plain file `path` of status `info` in `folder`: a
// file with a second name that may not be written in place, where it
// cannot be replaced whole either, because the run could not give a new
// file its owner or the folder takes no new file. Nothing where a run
// writes it, or where it meets the refusal of a file it may not write
// first.
std::optional<std::string> SharedNamesRefusal(const std::string& folder,
                                              const std::string& path,
                                              const struct stat& info,
                                              const RunAs& run_as) {
  if (!S_ISREG(info.st_mode) || info.st_nlink <= 1) return std::nullopt;
  const OldFile old = OldFileOf(folder, info);
  if (MayWriteInPlace(old, run_as)) return std::nullopt;
  if (RewriteFor(old, run_as) == Rewrite::kReplace) {
    if (AccessRefusal(path, W_OK) != 0) return std::nullopt;
    if (AccessRefusal(folder, W_OK | X_OK) == 0) return std::nullopt;
  }
  return NotWrittenInPlaceReason(info.st_nlink);
}

}  // namespace

PrefixPlace PosixHost::InspectPrefix(std::string_view prefix) {
  if (StartsWithDriveLetter(prefix) && !drives_(prefix[0])) {
    return {.drive_mapped = false, .folder = "", .folder_exists = false};
  }
  // A name that follows the prefix, so that its folder is matched as it is
  // for every listing and header name.
  const HostPath host = HostPathOf(std::string(prefix) + "D", drives_);
  const FolderAndName path = SplitHostPath(host.path);
  if (path.folder.empty()) {
    return {.drive_mapped = true, .folder = "", .folder_exists = true};
  }
  const std::string& matched = folder_names_.MatchFolderCase(
      path.folder, HostOperation::kOpenForReading, host.literal);
  return {.drive_mapped = true,
          .folder = matched == "/" ? matched : matched + "/",
          .folder_exists = IsFolder(matched, HostOperation::kOpenForReading)};
}

WritingPlace PosixHost::InspectWriting(std::string_view name) {
  constexpr HostOperation kOperation = HostOperation::kOpenForWriting;
  const FolderAndName path = Locate(name, kOperation);
  const std::string& folder = path.folder;
  // The name the open would meet, a link by its own status first.
  const DiskEntry entry = FindEntry(folder, path.name, false, kOperation);
  if (!entry.exists) {
    return InspectMissing(folder, folder_names_.IsFolder(folder));
  }
  struct stat info = entry.info;
  if (S_ISLNK(info.st_mode)) {
    if (std::optional<std::string> reason =
            RefusedLinkReason(folder, entry.name)) {
      return {WritingOutlook::kForeignLink, FailureFor(kOperation, EACCES),
              EACCES, std::move(*reason)};
    }
    // A link to a missing file: that file would be created, in the folder
    // its links lead to.
    const std::string link = JoinHostPath(folder, entry.name);
    if (!StatusOf(link, kOperation, info)) {
      const std::string creating = CreatingFolder(link);
      return InspectMissing(creating, IsFolder(creating, kOperation));
    }
  }
  if (S_ISDIR(info.st_mode)) {
    return RefusedPlace(WritingOutlook::kFolder, kOperation, EISDIR);
  }
  // Whether a process reads it is known only by opening it, which would
  // end that reader's wait: the common case is told, no reader.
  if (S_ISFIFO(info.st_mode)) {
    return {WritingOutlook::kFifo, FailureFor(kOperation, ENXIO), ENXIO,
            std::string(kFifoWithoutReaderReason)};
  }
  // Opening a socket is refused as a device that is not there.
  if (S_ISSOCK(info.st_mode)) {
    return RefusedPlace(WritingOutlook::kSocket, kOperation, ENXIO);
  }
  const std::string file = JoinHostPath(folder, entry.name);
  // A link is written through, in place, never replaced.
  std::optional<std::string> reason;
  if (!S_ISLNK(entry.info.st_mode) &&
      (reason = SharedNamesRefusal(folder, file, info, run_as_))) {
    return {WritingOutlook::kSharedNames, FailureFor(kOperation, EACCES),
            EACCES, std::move(*reason)};
  }
  if (const int refusal = AccessRefusal(file, W_OK)) {
    return RefusedPlace(WritingOutlook::kReadOnlyFile, kOperation, refusal);
  }
  return {WritingOutlook::kExistingFile, FailureNumber::kFileNotFound};
}

std::string PosixHost::DiskPathOf(std::string_view name) {
  constexpr HostOperation kOperation = HostOperation::kOpenForReading;
  const FolderAndName path = Locate(name, kOperation);
  const DiskEntry entry = FindEntry(path.folder, path.name, true, kOperation);
  return JoinHostPath(path.folder, entry.name);
}

}  // namespace qav
