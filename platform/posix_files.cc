// SPDX-License-Identifier: MIT
// The file services of PosixHost: OpenForReading, OpenForWriting,
// ReadBlock, ReadBlockAt, CutToZeroLength, StoreBlock, Close and Release
// (open, read, pread, write, ftruncate, close), each name found in its
// folder as `FolderNames` matches it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "platform/posix_calls.h"
#include "platform/posix_host.h"
#include "platform/posix_writing_rules.h"

namespace qav {
namespace {

// A missing file is "not found" only when the folder it should be in exists;
// either way the host's reason is that of the missing entry.
[[noreturn]] void RaiseMissing(HostOperation operation, bool in_folder) {
  const std::string text = HostErrorText(ENOENT);
  RaiseFailure(FailureFor(operation, in_folder ? ENOENT : ENOTDIR),
               HostError{ENOENT, text});
}

// The kind of a file just opened. A refused status check is a failure of
// the open: the file is closed again and nothing is done with it.
mode_t KindOfOpened(int fd, HostOperation operation) {
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int error_number = errno;
    ::close(fd);
    RaiseHostFailure(operation, error_number);
  }
  return info.st_mode & S_IFMT;
}

#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x2000
#endif

// The fields of a status that the rules read, which a look-up by statx
// must give (it is asked for all it has).
constexpr unsigned kStatusFields =
    STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID | STATX_GID | STATX_INO;

// A time of the extended status as the status call gives it; its parts
// are narrower on a 32-bit host.
struct timespec TimeOf(const struct statx_timestamp& time) {
  struct timespec moment = {};
  moment.tv_sec = static_cast<time_t>(time.tv_sec);
  moment.tv_nsec = static_cast<decltype(moment.tv_nsec)>(time.tv_nsec);
  return moment;
}

// `info` as the status call gives it.
void StatusFromStatx(const struct statx& from, struct stat& info) {
  info = {};
  info.st_dev = makedev(from.stx_dev_major, from.stx_dev_minor);
  info.st_ino = from.stx_ino;
  info.st_mode = from.stx_mode;
  info.st_nlink = from.stx_nlink;
  info.st_uid = from.stx_uid;
  info.st_gid = from.stx_gid;
  info.st_rdev = makedev(from.stx_rdev_major, from.stx_rdev_minor);
  info.st_size = static_cast<off_t>(from.stx_size);
  info.st_blksize = static_cast<blksize_t>(from.stx_blksize);
  info.st_blocks = static_cast<blkcnt_t>(from.stx_blocks);
  info.st_atim = TimeOf(from.stx_atime);
  info.st_mtim = TimeOf(from.stx_mtime);
  info.st_ctim = TimeOf(from.stx_ctime);
}

// The one look-up of `path` in the folder `at` (of a link itself unless
// `follow`): its status into `info`, and whether it is the root of a mount,
// as a file mounted over the name is (no new file can be renamed over it,
// EBUSY), into `mount_root`. A host whose statx cannot answer (too old, or
// a file system without those fields) is asked by fstatat, and then counts
// as saying it is no mount root. 0, or the errno of the refusal.
int LookUp(int at, const std::string& path, bool follow, struct stat& info,
           bool& mount_root) {
  const int no_follow = follow ? 0 : AT_SYMLINK_NOFOLLOW;
  struct statx found {};
  mount_root = false;
  if (::statx(at, path.c_str(), no_follow, STATX_BASIC_STATS, &found) == 0) {
    if ((found.stx_mask & kStatusFields) == kStatusFields) {
      StatusFromStatx(found, info);
      mount_root = (found.stx_attributes_mask & found.stx_attributes &
                    STATX_ATTR_MOUNT_ROOT) != 0;
      return 0;
    }
  } else if (errno != ENOSYS && errno != EINVAL && errno != ENOTSUP) {
    return errno;
  }
  return ::fstatat(at, path.c_str(), &info, no_follow) == 0 ? 0 : errno;
}

// What a name to read is when it is no file: a device gives bytes for ever
// or reads a disk, a socket gives none, and neither is read. Nothing for a
// kind that is read (a file, a FIFO) or refused otherwise (a folder).
std::optional<std::string_view> NotAFileKind(mode_t kind) {
  switch (kind) {
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
    default:
      return std::nullopt;
  }
}

[[noreturn]] void RaiseNotAFile(std::string_view kind) {
  RaiseFailure(FailureNumber::kDeviceUnavailable,
               std::string(kind) + ", not a file: not read");
}

// A socket refuses to be opened with ENXIO; a refusal names it so.
[[noreturn]] void RaiseRefusedRead(const std::string& path, int error_number,
                                   HostOperation operation) {
  struct stat info;
  if (error_number == ENXIO && ::stat(path.c_str(), &info) == 0 &&
      S_ISSOCK(info.st_mode)) {
    RaiseNotAFile("a socket");
  }
  RaiseHostFailure(operation, error_number);
}

// Closes `fd` and raises the failure of `operation` refused with errno.
[[noreturn]] void CloseAndRaise(int fd, HostOperation operation) {
  const int error_number = errno;
  ::close(fd);
  RaiseHostFailure(operation, error_number);
}

// Calls `attempt(disk_name)` with the name `name` is held under in
// `folder`, `first` to begin with (nothing: none is tried); `attempt` is
// true when it is done and false when the name is missing, and raises any
// other refusal itself. A name the map holds but that proves missing has
// gone since the folder was read: the folder is then read afresh once
// and the name it holds now tried, unless that one was tried already.
// False when the name is missing after all.
template <typename Attempt>
bool TryUnderDiskName(FolderNames& folder_names, const std::string& folder,
                      const std::string& name,
                      const std::optional<std::string>& first,
                      HostOperation operation, Attempt attempt) {
  if (first && attempt(*first)) return true;
  folder_names.Read(folder, operation);
  const std::optional<std::string> fresh = folder_names.Find(folder, name);
  return fresh && fresh != first && attempt(*fresh);
}

}  // namespace

int PosixHost::OpenUnderDiskName(const std::string& folder,
                                 const std::string& name, int flags,
                                 HostOperation operation, struct stat& info) {
  // The exact name is opened first; the folder is read only when the open
  // says the name is missing. Absent when read, the exact name is tried
  // all the same, so that the reason of a refusal, or a file made since,
  // is found.
  const std::string first =
      folder_names_.HasRead(folder)
          ? folder_names_.Find(folder, name).value_or(name)
          : name;
  int fd = -1;
  TryUnderDiskName(folder_names_, folder, name, first, operation,
                   [&](const std::string& disk_name) {
                     const std::string path = JoinHostPath(folder, disk_name);
                     fd = OpenReadingOwnLinks(folder, disk_name, flags, info);
                     if (fd >= 0) return true;
                     if (errno != ENOENT) {
                       RaiseRefusedRead(path, errno, operation);
                     }
                     return false;
                   });
  return fd;
}

PosixHost::DiskEntry PosixHost::FindEntry(const std::string& folder,
                                          const std::string& name, bool follow,
                                          HostOperation operation, int at) {
  std::optional<std::string> first = name;
  if (folder_names_.HasRead(folder)) {
    first = folder_names_.Find(folder, name);
    if (!first) return {name};
  }
  DiskEntry entry{name};
  TryUnderDiskName(folder_names_, folder, name, first, operation,
                   [&](const std::string& disk_name) {
                     DiskEntry found{disk_name, true};
                     const std::string path =
                         at == AT_FDCWD ? JoinHostPath(folder, disk_name)
                                        : disk_name;
                     const int refusal =
                         LookUp(at, path, follow, found.info, found.mount_root);
                     if (refusal == 0) {
                       entry = std::move(found);
                       return true;
                     }
                     // Missing, or a folder on the path is none: the read
                     // tells which.
                     if (!IsMissing(refusal))
                       RaiseHostFailure(operation, refusal);
                     return false;
                   });
  return entry;
}

FolderAndName PosixHost::Locate(std::string_view name,
                                HostOperation operation) {
  const HostPath host = TakesNamesAsGiven(rules_)
                            ? HostPath{LiteralHostPath(name), 0}
                            : HostPathOf(name, drives_);
  FolderAndName path = SplitHostPath(host.path);
  path.folder =
      folder_names_.MatchFolderCase(path.folder, operation, host.literal);
  return path;
}

HostFile PosixHost::OpenForReading(std::string_view name) {
  constexpr HostOperation kOperation = HostOperation::kOpenForReading;
  const FolderAndName path = Locate(name, kOperation);
  const std::string& folder = path.folder;
  // Opened without waiting, so that a FIFO no process writes to is found
  // at once instead of holding the run.
  constexpr int kFlags = O_RDONLY | O_NONBLOCK;
  // The one status of the file, asked as it was opened: the link and
  // folder rules and the kind all read it.
  struct stat info {};
  const int fd = OpenUnderDiskName(folder, path.name, kFlags, kOperation, info);
  if (fd < 0) {
    // A missing file is "not found" only when its folder exists.
    RaiseMissing(kOperation, folder_names_.IsFolder(folder));
  }
  const mode_t kind = info.st_mode & S_IFMT;
  // A folder opens for reading here; as a file to read it is refused.
  if (kind == S_IFDIR) {
    ::close(fd);
    RaiseHostFailure(kOperation, EISDIR);
  }
  // A name taken as given under `kAsGiven` (the viewer's) may be a
  // device: its reader caps what it takes.
  const std::optional<std::string_view> what =
      ReadsOnlyFiles(rules_) ? NotAFileKind(kind) : std::nullopt;
  if (what) {
    ::close(fd);
    RaiseNotAFile(*what);
  }
  if (kind == S_IFIFO) AwaitWriter(fd);
  // Read from here on as any file is, waiting for a FIFO's bytes.
  if (!TakeBackNonBlocking(fd, kFlags, kind)) {
    held_bytes_.erase(fd);
    CloseAndRaise(fd, kOperation);
  }
  return fd;
}

void PosixHost::AwaitWriter(int fd) {
  // Opened without waiting, a FIFO reads as ended when no process has it
  // open for writing, and as empty for now (EAGAIN) when one has; a byte
  // already written is taken and held for the first read.
  char first;
  ssize_t got;
  do {
    got = ::read(fd, &first, 1);
  } while (got < 0 && errno == EINTR);
  if (got == 1) {
    held_bytes_[fd] = first;
    return;
  }
  if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
    CloseAndRaise(fd, HostOperation::kOpenForReading);
  }
  if (got == 0) {
    ::close(fd);
    RaiseFailure(FailureNumber::kDeviceUnavailable,
                 "a FIFO that no process has open for writing: not waited "
                 "for");
  }
}

HostFile PosixHost::OpenForWriting(std::string_view name) {
  return OpenWriting(name, std::nullopt);
}

HostFile PosixHost::OpenNewForWriting(std::string_view name,
                                      std::string_view model) {
  const FolderAndName like = Locate(model, HostOperation::kOpenForReading);
  const DiskEntry kept =
      FindEntry(like.folder, like.name, true, HostOperation::kOpenForReading);
  return OpenWriting(name, kept.exists ? kept.info.st_mode & 0777 : 0666);
}

HostFile PosixHost::OpenWriting(std::string_view name,
                                std::optional<mode_t> new_mode) {
  constexpr HostOperation kOperation = HostOperation::kOpenForWriting;
  const FolderAndName path = Locate(name, kOperation);
  const std::string& folder = path.folder;
  // Every step from the look-up to the rename works in the folder held
  // since its listing was read, whatever takes its name meanwhile.
  const int at = folder_names_.Held(folder);
  if (at < 0) {
    if (IsMissing(errno)) RaiseMissing(kOperation, false);
    RaiseHostFailure(kOperation, errno);
  }
  const DiskEntry entry = FindEntry(folder, path.name, false, kOperation, at);
  if (entry.exists && new_mode) {
    RaiseFailure(FailureNumber::kPathFileAccessError,
                 "a file of that name is there, which is not written over");
  }
  if (entry.exists) {
    // A file mounted over the name takes no new file in its place: it is
    // written in place, like every file a new one cannot stand in for.
    if (entry.mount_root) {
      return OpenInPlace(at, folder, entry);
    }
    const std::optional<HostFile> replacement =
        replacements_.ReplaceExisting(at, folder, entry.name, entry.info);
    return replacement ? *replacement : OpenInPlace(at, folder, entry);
  }
  // Missing: the folder has been read, and tells whether it exists.
  if (!folder_names_.IsFolder(folder)) RaiseMissing(kOperation, false);
  const std::optional<HostFile> created =
      replacements_.CreateNew(at, folder, entry.name, new_mode.value_or(0666));
  // A name the folder does not take in the temporary form is created as
  // it is, which refuses it for the reason the folder gives.
  return created ? *created : OpenInPlace(at, folder, entry);
}

HostFile PosixHost::OpenInPlace(int at, const std::string& folder,
                                const DiskEntry& entry) {
  constexpr HostOperation kOperation = HostOperation::kOpenForWriting;
  const std::string& name = entry.name;
  std::string disk_name = name;
  int fd = -1;
  if (entry.exists) {
    // What is opened must be the file looked up; a link is followed by the
    // link rule instead.
    fd = OpenFollowingOwnLinks(
        at, name, false, S_ISLNK(entry.info.st_mode) ? nullptr : &entry.info);
    if (fd < 0) {
      // Missing now: it may have gone since the look-up, so the name is
      // looked up again.
      folder_names_.Read(folder, kOperation);
      if (!folder_names_.IsFolder(folder)) RaiseMissing(kOperation, false);
      disk_name = folder_names_.Find(folder, name).value_or(name);
    }
  }
  if (fd < 0) {
    fd = OpenFollowingOwnLinks(at, disk_name, true, nullptr);
    folder_names_.Add(folder, disk_name);
  }
  // Only a regular file has a length to cut; a device takes bytes as is.
  if (KindOfOpened(fd, kOperation) != S_IFREG) uncut_.insert(fd);
  replacements_.SweepLeftovers(at, folder, disk_name);
  return fd;
}

std::size_t PosixHost::ReadBlock(HostFile file, char* buffer,
                                 std::size_t size) {
  if (const auto held = held_bytes_.find(file);
      held != held_bytes_.end() && size > 0) {
    buffer[0] = held->second;
    held_bytes_.erase(held);
    return 1;
  }
  for (;;) {
    const ssize_t got = ::read(file, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR)
      RaiseHostFailure(HostOperation::kReadStoreOrClose, errno);
  }
}

std::size_t PosixHost::ReadBlockAt(HostFile file, std::uint64_t offset,
                                   char* buffer, std::size_t size) noexcept {
  for (;;) {
    const ssize_t got = ::pread(file, buffer, size, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

void PosixHost::CutToZeroLength(HostFile file) {
  if (uncut_.contains(file) || replacements_.Holds(file)) return;
  while (::ftruncate(file, 0) != 0) {
    if (errno != EINTR)
      RaiseHostFailure(HostOperation::kReadStoreOrClose, errno);
  }
}

void PosixHost::StoreBlock(HostFile file, const char* data, std::size_t size) {
  StoreSpoilingOnRefusal(replacements_.RecordOf(file), [&] {
    while (size > 0) {
      const ssize_t put = ::write(file, data, size);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) RaiseHostFailure(HostOperation::kReadStoreOrClose, errno);
      // A disk that takes no byte at all is full.
      if (put == 0) RaiseHostFailure(HostOperation::kReadStoreOrClose, ENOSPC);
      data += put;
      size -= static_cast<std::size_t>(put);
    }
  });
}

void PosixHost::Close(HostFile file) {
  uncut_.erase(file);
  held_bytes_.erase(file);
  if (replacements_.PutInPlace(file)) return;
  // After close() the descriptor is gone whatever it reports, EINTR too.
  if (::close(file) != 0 && errno != EINTR) {
    RaiseHostFailure(HostOperation::kReadStoreOrClose, errno);
  }
}

void PosixHost::Release(HostFile file) noexcept {
  uncut_.erase(file);
  held_bytes_.erase(file);
  replacements_.Release(file);
  ::close(file);
}

}  // namespace qav
