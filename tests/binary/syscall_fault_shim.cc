// SPDX-License-Identifier: MIT
// A preloaded library that stands between the program and the C library's
// file system calls. It counts the calls made on the run folder (relative
// paths, paths under the starting folder, and descriptors opened from them)
// by kind, can make one chosen occurrence of one kind fail with a chosen
// errno, and can log every such call and every descriptor opened and closed.
//
// Environment:
//   QAV_FAULT_KIND   the kind to fail, or kinds separated by commas ("open",
//   "read", "write", "close",
//                    "fstat", "stat", "ftruncate", "rename", "unlink",
//                    "link", "opendir", "readdir", "closedir", "mkstemp",
//                    "chmod", "chown", "xattr", "access", "fsync",
//                    "flock")
//   QAV_FAULT_AT     which occurrence of that kind fails (of each kind
//                    named), counted from 1, or "every": each of them, as
//                    on a file system that has none of that call
//   QAV_FAULT_ERRNO  the errno it fails with, as a number
//   QAV_FAULT_PATH   if set, only the calls on this path, as the program
//                    names it in the run folder ("DIR1.HED", "SUB/DIR1"),
//                    and on the descriptors opened from it are counted
//   QAV_FAULT_SWAP   if set, the chosen call does not fail: just before it
//                    is made, these renames are made, in order ("a>b" pairs
//                    separated by ";", paths from the run folder), as
//                    another user swapping files at that step would
//   QAV_FAULT_LOG    a file to append the log lines to:
//                      call <kind> <occurrence> <function> <flags> <path>
//                      fail <kind> <occurrence> <errno>
//                      swap <kind> <occurrence>
//                      +fd <n> / -fd <n>    a descriptor opened / closed
//                      +dir <id> / -dir <id>
//                      exit                 the process reached exit()
//   QAV_HOOK_CALL    "<kind> <prefix>": right after the first call of that
//                    kind ("open" or "stat") whose path's last part begins
//                    with <prefix>, whatever folder it is looked up from,
//                    the shim does QAV_HOOK_ACTION, as another process
//                    would at that moment: a race made at one step
//   QAV_HOOK_ACTION  "rename <from> <to>" (paths from the run folder), or
//                    "unlink": removes what the call's path names
// A failed call does nothing, except close and closedir: as the kernel
// does, they release the descriptor and then report the error.
#undef _FORTIFY_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "tests/binary/next_symbol.h"

namespace {

constexpr int kMaxTracked = 4096;

struct Settings {
  bool ready = false;
  char kind[256] = "";
  long at = 0;
  bool every = false;  // every occurrence fails
  char hook_kind[16] = "";
  char hook_prefix[256] = "";
  char hook_action[8200] = "";
  bool hook_done = false;
  int error_number = 0;
  int log_fd = -1;
  char folder[4096] = "";
  std::size_t folder_length = 0;
  char path[4096] = "";  // the path filter, if any
  char swap[4096] = "";  // the renames in place of a failure, if any
};

Settings settings;
bool tracked_fd[kMaxTracked];
// The name, from the run folder, of the folder each descriptor opened as a
// folder there stands for ("" for none), whatever the path filter: a name
// looked up under it is named from the run folder too, and filtered so.
char folder_of_fd[kMaxTracked][512];
// Occurrences so far, indexed like kKinds.
constexpr const char* kKinds[] = {
    "open",   "read",   "write", "close",   "fstat",   "stat",     "ftruncate",
    "rename", "unlink", "link",  "opendir", "readdir", "closedir", "mkstemp",
    "chmod",  "chown",  "xattr", "access",  "fsync",   "flock"};
constexpr int kKindCount = sizeof kKinds / sizeof kKinds[0];
long occurrences[kKindCount];

// Log writes go straight to the kernel, so they are never counted.
void LogText(const char* text) {
  if (settings.log_fd < 0) return;
  const std::size_t length = strlen(text);
  (void)!syscall(SYS_write, settings.log_fd, text, length);
}

void Setup() {
  if (settings.ready) return;
  settings.ready = true;
  if (const char* kind = getenv("QAV_FAULT_KIND")) {
    snprintf(settings.kind, sizeof settings.kind, "%s", kind);
  }
  if (const char* at = getenv("QAV_FAULT_AT")) {
    settings.at = atol(at);
    settings.every = strcmp(at, "every") == 0;
  }
  if (const char* hook = getenv("QAV_HOOK_CALL")) {
    // Sizes one less than the fields, for their NULs.
    if (sscanf(hook, "%15s %255s", settings.hook_kind, settings.hook_prefix) !=
        2) {
      settings.hook_kind[0] = '\0';
    }
  }
  if (const char* action = getenv("QAV_HOOK_ACTION")) {
    snprintf(settings.hook_action, sizeof settings.hook_action, "%s", action);
  }
  if (const char* error = getenv("QAV_FAULT_ERRNO")) {
    settings.error_number = atoi(error);
  }
  if (const char* path = getenv("QAV_FAULT_PATH")) {
    snprintf(settings.path, sizeof settings.path, "%s", path);
  }
  if (const char* swap = getenv("QAV_FAULT_SWAP")) {
    snprintf(settings.swap, sizeof settings.swap, "%s", swap);
  }
  if (const char* log = getenv("QAV_FAULT_LOG")) {
    const long fd = syscall(SYS_openat, AT_FDCWD, log,
                            O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      // Far above the numbers the program gets, so it sees the numbers
      // it would see without the log.
      const long high =
          syscall(SYS_fcntl, static_cast<int>(fd), F_DUPFD_CLOEXEC, 900);
      syscall(SYS_close, static_cast<int>(fd));
      settings.log_fd = static_cast<int>(high);
    }
  }
  if (syscall(SYS_getcwd, settings.folder, sizeof settings.folder) > 0) {
    settings.folder_length = strlen(settings.folder);
  }
}

__attribute__((constructor)) void SetupAtLoad() { Setup(); }

__attribute__((destructor)) void NoteExit() { LogText("exit\n"); }

// `path` as named from the run folder, or nullptr when it lies outside.
const char* InFolderName(const char* path) {
  if (path[0] == '/') {
    if (settings.folder_length == 0 ||
        strncmp(path, settings.folder, settings.folder_length) != 0) {
      return nullptr;
    }
    path += settings.folder_length;
    if (path[0] != '/' && path[0] != '\0') return nullptr;
    while (path[0] == '/') ++path;
  }
  while (path[0] == '.' && path[1] == '/') path += 2;
  return path;
}

// Whether `path` lies in the run folder and passes the path filter.
bool InFolder(const char* path) {
  if (path == nullptr) return false;
  const char* name = InFolderName(path);
  if (name == nullptr) return false;
  return settings.path[0] == '\0' || strcmp(name, settings.path) == 0;
}

bool TrackedFd(int fd) { return fd >= 0 && fd < kMaxTracked && tracked_fd[fd]; }

// `path`, looked up under `dir_fd`, as named from the run folder (in `out`
// where it is composed), or nullptr when it lies outside the run folder or
// under a descriptor of no folder known there.
const char* NameAt(int dir_fd, const char* path, char* out, std::size_t size) {
  if (path == nullptr) return nullptr;
  if (path[0] == '/' || dir_fd == AT_FDCWD) return InFolderName(path);
  if (dir_fd < 0 || dir_fd >= kMaxTracked || folder_of_fd[dir_fd][0] == '\0') {
    return nullptr;
  }
  const char* folder = folder_of_fd[dir_fd];
  while (path[0] == '.' && path[1] == '/') path += 2;
  if (strcmp(folder, ".") == 0) {
    snprintf(out, size, "%s", path);
  } else if (strcmp(path, ".") == 0) {
    snprintf(out, size, "%s", folder);
  } else {
    snprintf(out, size, "%s/%s", folder, path);
  }
  return out;
}

bool InFolderAt(int dir_fd, const char* path) {
  char composed[4096];
  const char* name = NameAt(dir_fd, path, composed, sizeof composed);
  if (name != nullptr) {
    return settings.path[0] == '\0' || strcmp(name, settings.path) == 0;
  }
  if (path == nullptr || path[0] == '/' || dir_fd == AT_FDCWD) return false;
  // Names under another descriptor of the folder are not filtered by path.
  return settings.path[0] == '\0' && TrackedFd(dir_fd);
}

// Whether `kind` is among the kinds to fail.
bool KindChosen(const char* kind) {
  const std::size_t length = strlen(kind);
  for (const char* at = settings.kind; *at != '\0';) {
    const char* end = strchr(at, ',');
    const std::size_t size =
        end == nullptr ? strlen(at) : static_cast<std::size_t>(end - at);
    if (size == length && strncmp(at, kind, length) == 0) return true;
    if (end == nullptr) break;
    at = end + 1;
  }
  return false;
}

int KindIndex(const char* kind) {
  for (int i = 0; i < kKindCount; ++i) {
    if (strcmp(kKinds[i], kind) == 0) return i;
  }
  return -1;
}

// Makes the renames of QAV_FAULT_SWAP straight through the kernel, so that
// none is counted.
void Swap() {
  char pairs[sizeof settings.swap];
  snprintf(pairs, sizeof pairs, "%s", settings.swap);
  for (char* pair = pairs; pair != nullptr && *pair != '\0';) {
    char* next = strchr(pair, ';');
    if (next != nullptr) *next++ = '\0';
    if (char* to = strchr(pair, '>')) {
      *to++ = '\0';
      syscall(SYS_renameat, AT_FDCWD, pair, AT_FDCWD, to);
    }
    pair = next;
  }
}

// Counts a call of `kind` on the run folder, logs it and tells whether it
// is the one to fail (with errno set for it).
bool Counted(const char* kind, const char* function, const char* flags,
             const char* what) {
  Setup();
  const int index = KindIndex(kind);
  const long occurrence = ++occurrences[index];
  char line[4300];
  snprintf(line, sizeof line, "call %s %ld %s %s %s\n", kind, occurrence,
           function, flags[0] != '\0' ? flags : "-", what);
  LogText(line);
  if ((!settings.every && occurrence != settings.at) || !KindChosen(kind)) {
    return false;
  }
  if (settings.swap[0] != '\0') {
    snprintf(line, sizeof line, "swap %s %ld\n", kind, occurrence);
    LogText(line);
    Swap();
    return false;
  }
  snprintf(line, sizeof line, "fail %s %ld %d\n", kind, occurrence,
           settings.error_number);
  LogText(line);
  return true;
}

bool CountedFd(const char* kind, const char* function, int fd) {
  char what[32];
  snprintf(what, sizeof what, "fd:%d", fd);
  return Counted(kind, function, "", what);
}

// Does the hook's action once, right after the first call of `kind` on
// `path` (looked up from `dir_fd`) that it names. Straight to the kernel,
// so that nothing of it is counted.
void AfterCall(const char* kind, int dir_fd, const char* path) {
  if (settings.hook_done || settings.hook_kind[0] == '\0' || path == nullptr ||
      strcmp(kind, settings.hook_kind) != 0) {
    return;
  }
  const char* slash = strrchr(path, '/');
  const char* last = slash == nullptr ? path : slash + 1;
  if (strncmp(last, settings.hook_prefix, strlen(settings.hook_prefix)) != 0) {
    return;
  }
  settings.hook_done = true;
  const int saved = errno;
  char from[4096];
  char to[4096];
  if (strcmp(settings.hook_action, "unlink") == 0) {
    syscall(SYS_unlinkat, dir_fd, path, 0);
  } else if (sscanf(settings.hook_action, "rename %4095s %4095s", from, to) ==
             2) {
    syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0);
  }
  LogText("hook\n");
  errno = saved;
}

int Fail() {
  errno = settings.error_number;
  return -1;
}

void NoteOpened(int fd, bool in_folder, const char* folder = nullptr) {
  if (fd < 0) return;
  char line[48];
  snprintf(line, sizeof line, "+fd %d\n", fd);
  LogText(line);
  if (fd < kMaxTracked) {
    tracked_fd[fd] = in_folder;
    snprintf(folder_of_fd[fd], sizeof folder_of_fd[fd], "%s",
             folder != nullptr ? folder : "");
  }
}

void NoteClosed(int fd) {
  char line[48];
  snprintf(line, sizeof line, "-fd %d\n", fd);
  LogText(line);
  if (fd >= 0 && fd < kMaxTracked) {
    tracked_fd[fd] = false;
    folder_of_fd[fd][0] = '\0';
  }
}

// "r" read only, "w" write access, then "c" create, "x" exclusive,
// "t" truncate, "d" directory.
void OpenFlags(int flags, char* out) {
  *out++ = (flags & O_ACCMODE) == O_RDONLY ? 'r' : 'w';
  if (flags & O_CREAT) *out++ = 'c';
  if (flags & O_EXCL) *out++ = 'x';
  if (flags & O_TRUNC) *out++ = 't';
  if (flags & O_DIRECTORY) *out++ = 'd';
  *out = '\0';
}

mode_t ModeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;
}

template <typename Function>
int OpenCommon(Function real, const char* function, int dir_fd,
               const char* path, int flags, mode_t mode) {
  const bool in_folder = InFolderAt(dir_fd, path);
  char composed[4096];
  const char* name = NameAt(dir_fd, path, composed, sizeof composed);
  char flag_text[8];
  OpenFlags(flags, flag_text);
  if (in_folder && Counted("open", function, flag_text, name ? name : path)) {
    return Fail();
  }
  const int fd = real(dir_fd, path, flags, mode);
  const bool folder = (flags & (O_DIRECTORY | O_PATH)) != 0;
  NoteOpened(fd, in_folder, folder ? name : nullptr);
  if (fd >= 0) AfterCall("open", dir_fd, path);
  return fd;
}

int RealOpenAt(int dir_fd, const char* path, int flags, mode_t mode) {
  static auto real = NEXT(openat);
  return real(dir_fd, path, flags, mode);
}

// A path call of `kind` on the run folder: counted, and failed when chosen.
bool PathFails(const char* kind, const char* function, int dir_fd,
               const char* path, const char* flags = "") {
  if (!InFolderAt(dir_fd, path)) return false;
  char composed[4096];
  const char* name = NameAt(dir_fd, path, composed, sizeof composed);
  return Counted(kind, function, flags, name != nullptr ? name : path);
}

bool FdFails(const char* kind, const char* function, int fd) {
  return TrackedFd(fd) && CountedFd(kind, function, fd);
}

}  // namespace

// The C library's 64-bit entries (open64, fstat64, ...) are functions of
// their own, unless the plain names are those entries already: on a 32-bit
// host built for 64-bit offsets and times, where `open` is `open64` and
// `fstat` is `__fstat64_time64` to the program and to this file alike.
#if defined(__USE_FILE_OFFSET64) && __WORDSIZE == 32
#define QAV_SHIM_DEFINES_64_TWINS 0
#else
#define QAV_SHIM_DEFINES_64_TWINS 1
#endif

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return OpenCommon(RealOpenAt, "open", AT_FDCWD, path, flags, mode);
}

#if QAV_SHIM_DEFINES_64_TWINS
int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return OpenCommon(RealOpenAt, "open64", AT_FDCWD, path, flags, mode);
}
#endif

int openat(int dir_fd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return OpenCommon(RealOpenAt, "openat", dir_fd, path, flags, mode);
}

#if QAV_SHIM_DEFINES_64_TWINS
int openat64(int dir_fd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return OpenCommon(RealOpenAt, "openat64", dir_fd, path, flags, mode);
}
#endif

// A program built with _FORTIFY_SOURCE calls these checked forms where the
// flags are not known when it is compiled; they take no mode, as such an
// open creates nothing.
int __open_2(const char* path, int flags) {
  return OpenCommon(RealOpenAt, "__open_2", AT_FDCWD, path, flags, 0);
}

int __open64_2(const char* path, int flags) {
  return OpenCommon(RealOpenAt, "__open64_2", AT_FDCWD, path, flags, 0);
}

int __openat_2(int dir_fd, const char* path, int flags) {
  return OpenCommon(RealOpenAt, "__openat_2", dir_fd, path, flags, 0);
}

int __openat64_2(int dir_fd, const char* path, int flags) {
  return OpenCommon(RealOpenAt, "__openat64_2", dir_fd, path, flags, 0);
}

int creat(const char* path, mode_t mode) {
  return OpenCommon(RealOpenAt, "creat", AT_FDCWD, path,
                    O_WRONLY | O_CREAT | O_TRUNC, mode);
}

ssize_t read(int fd, void* buffer, size_t size) {
  static auto real = NEXT(read);
  if (FdFails("read", "read", fd)) return Fail();
  return real(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  static auto real = NEXT(pread);
  if (FdFails("read", "pread", fd)) return Fail();
  return real(fd, buffer, size, offset);
}

ssize_t write(int fd, const void* data, size_t size) {
  static auto real = NEXT(write);
  if (FdFails("write", "write", fd)) return Fail();
  return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  static auto real = NEXT(pwrite);
  if (FdFails("write", "pwrite", fd)) return Fail();
  return real(fd, data, size, offset);
}

int close(int fd) {
  static auto real = NEXT(close);
  const bool fails = FdFails("close", "close", fd);
  const int result = real(fd);
  if (result == 0 || errno != EBADF) NoteClosed(fd);
  return fails ? Fail() : result;
}

int fstat(int fd, struct stat* info) {
  static auto real = NEXT(fstat);
  if (FdFails("fstat", "fstat", fd)) return Fail();
  return real(fd, info);
}

#if QAV_SHIM_DEFINES_64_TWINS
int fstat64(int fd, struct stat64* info) {
  static auto real = NEXT(fstat64);
  if (FdFails("fstat", "fstat64", fd)) return Fail();
  return real(fd, info);
}
#endif

int stat(const char* path, struct stat* info) {
  static auto real = NEXT(stat);
  if (PathFails("stat", "stat", AT_FDCWD, path)) return Fail();
  const int result = real(path, info);
  AfterCall("stat", AT_FDCWD, path);
  return result;
}

#if QAV_SHIM_DEFINES_64_TWINS
int stat64(const char* path, struct stat64* info) {
  static auto real = NEXT(stat64);
  if (PathFails("stat", "stat64", AT_FDCWD, path)) return Fail();
  const int result = real(path, info);
  AfterCall("stat", AT_FDCWD, path);
  return result;
}
#endif

int lstat(const char* path, struct stat* info) {
  static auto real = NEXT(lstat);
  if (PathFails("stat", "lstat", AT_FDCWD, path)) return Fail();
  const int result = real(path, info);
  AfterCall("stat", AT_FDCWD, path);
  return result;
}

#if QAV_SHIM_DEFINES_64_TWINS
int lstat64(const char* path, struct stat64* info) {
  static auto real = NEXT(lstat64);
  if (PathFails("stat", "lstat64", AT_FDCWD, path)) return Fail();
  const int result = real(path, info);
  AfterCall("stat", AT_FDCWD, path);
  return result;
}
#endif

int fstatat(int dir_fd, const char* path, struct stat* info, int flags) {
  static auto real = NEXT(fstatat);
  const bool on_fd = path[0] == '\0';
  if (on_fd ? FdFails("fstat", "fstatat", dir_fd)
            : PathFails("stat", "fstatat", dir_fd, path)) {
    return Fail();
  }
  const int result = real(dir_fd, path, info, flags);
  if (!on_fd) AfterCall("stat", dir_fd, path);
  return result;
}

#if QAV_SHIM_DEFINES_64_TWINS
int fstatat64(int dir_fd, const char* path, struct stat64* info, int flags) {
  static auto real = NEXT(fstatat64);
  const bool on_fd = path[0] == '\0';
  if (on_fd ? FdFails("fstat", "fstatat64", dir_fd)
            : PathFails("stat", "fstatat64", dir_fd, path)) {
    return Fail();
  }
  const int result = real(dir_fd, path, info, flags);
  if (!on_fd) AfterCall("stat", dir_fd, path);
  return result;
}
#endif

int statx(int dir_fd, const char* path, int flags, unsigned int mask,
          struct statx* info) {
  static auto real = NEXT(statx);
  const bool on_fd = path[0] == '\0';
  if (on_fd ? FdFails("fstat", "statx", dir_fd)
            : PathFails("stat", "statx", dir_fd, path)) {
    return Fail();
  }
  const int result = real(dir_fd, path, flags, mask, info);
  if (!on_fd) AfterCall("stat", dir_fd, path);
  return result;
}

int access(const char* path, int mode) {
  static auto real = NEXT(access);
  if (PathFails("access", "access", AT_FDCWD, path)) return Fail();
  return real(path, mode);
}

int faccessat(int dir_fd, const char* path, int mode, int flags) {
  static auto real = NEXT(faccessat);
  if (PathFails("access", "faccessat", dir_fd, path)) return Fail();
  return real(dir_fd, path, mode, flags);
}

int ftruncate(int fd, off_t length) {
  static auto real = NEXT(ftruncate);
  if (FdFails("ftruncate", "ftruncate", fd)) return Fail();
  return real(fd, length);
}

#if QAV_SHIM_DEFINES_64_TWINS
int ftruncate64(int fd, off64_t length) {
  static auto real = NEXT(ftruncate64);
  if (FdFails("ftruncate", "ftruncate64", fd)) return Fail();
  return real(fd, length);
}
#endif

int truncate(const char* path, off_t length) {
  static auto real = NEXT(truncate);
  if (PathFails("ftruncate", "truncate", AT_FDCWD, path)) return Fail();
  return real(path, length);
}

int rename(const char* from, const char* to) {
  static auto real = NEXT(rename);
  if ((InFolder(from) || InFolder(to)) && Counted("rename", "rename", "", to)) {
    return Fail();
  }
  return real(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static auto real = NEXT(renameat);
  if ((InFolderAt(from_dir, from) || InFolderAt(to_dir, to)) &&
      Counted("rename", "renameat", "", to)) {
    return Fail();
  }
  return real(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to,
              unsigned int flags) {
  static auto real = NEXT(renameat2);
  if ((InFolderAt(from_dir, from) || InFolderAt(to_dir, to)) &&
      Counted("rename", "renameat2", "", to)) {
    return Fail();
  }
  return real(from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) {
  static auto real = NEXT(unlink);
  if (PathFails("unlink", "unlink", AT_FDCWD, path)) return Fail();
  return real(path);
}

int unlinkat(int dir_fd, const char* path, int flags) {
  static auto real = NEXT(unlinkat);
  if (PathFails("unlink", "unlinkat", dir_fd, path)) return Fail();
  return real(dir_fd, path, flags);
}

int link(const char* from, const char* to) {
  static auto real = NEXT(link);
  if ((InFolder(from) || InFolder(to)) && Counted("link", "link", "", to)) {
    return Fail();
  }
  return real(from, to);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to,
           int flags) {
  static auto real = NEXT(linkat);
  const bool from_fd = (flags & AT_EMPTY_PATH) != 0 && from[0] == '\0';
  const bool in_folder =
      (from_fd ? TrackedFd(from_dir) : InFolderAt(from_dir, from)) ||
      InFolderAt(to_dir, to);
  if (in_folder && Counted("link", "linkat", "", to)) return Fail();
  return real(from_dir, from, to_dir, to, flags);
}

DIR* opendir(const char* path) {
  static auto real = NEXT(opendir);
  const bool in_folder = InFolder(path);
  if (in_folder && Counted("opendir", "opendir", "", path)) {
    Fail();
    return nullptr;
  }
  DIR* dir = real(path);
  if (dir != nullptr) NoteOpened(dirfd(dir), in_folder);
  return dir;
}

DIR* fdopendir(int fd) {
  static auto real = NEXT(fdopendir);
  if (FdFails("opendir", "fdopendir", fd)) {
    Fail();
    return nullptr;
  }
  return real(fd);  // the descriptor was noted when it was opened
}

struct dirent* readdir(DIR* dir) {
  static auto real = NEXT(readdir);
  if (FdFails("readdir", "readdir", dirfd(dir))) {
    Fail();
    return nullptr;
  }
  return real(dir);
}

#if QAV_SHIM_DEFINES_64_TWINS
struct dirent64* readdir64(DIR* dir) {
  static auto real = NEXT(readdir64);
  if (FdFails("readdir", "readdir64", dirfd(dir))) {
    Fail();
    return nullptr;
  }
  return real(dir);
}
#endif

ssize_t getdents64(int fd, void* buffer, size_t size) {
  static auto real = NEXT(getdents64);
  if (FdFails("readdir", "getdents64", fd)) return Fail();
  return real(fd, buffer, size);
}

int closedir(DIR* dir) {
  static auto real = NEXT(closedir);
  const int fd = dirfd(dir);
  const bool fails = FdFails("closedir", "closedir", fd);
  const int result = real(dir);
  NoteClosed(fd);
  return fails ? Fail() : result;
}

int mkostemps(char* pattern, int suffix_length, int flags) {
  static auto real = NEXT(mkostemps);
  const bool in_folder = InFolder(pattern);
  if (in_folder && Counted("mkstemp", "mkostemps", "", pattern)) {
    return Fail();
  }
  const int fd = real(pattern, suffix_length, flags);
  NoteOpened(fd, in_folder);
  return fd;
}

int mkstemp(char* pattern) { return mkostemps(pattern, 0, 0); }
int mkostemp(char* pattern, int flags) { return mkostemps(pattern, 0, flags); }
int mkstemps(char* pattern, int suffix_length) {
  return mkostemps(pattern, suffix_length, 0);
}

int fchmod(int fd, mode_t mode) {
  static auto real = NEXT(fchmod);
  if (FdFails("chmod", "fchmod", fd)) return Fail();
  return real(fd, mode);
}

int chmod(const char* path, mode_t mode) {
  static auto real = NEXT(chmod);
  if (PathFails("chmod", "chmod", AT_FDCWD, path)) return Fail();
  return real(path, mode);
}

int fchmodat(int dir_fd, const char* path, mode_t mode, int flags) {
  static auto real = NEXT(fchmodat);
  if (PathFails("chmod", "fchmodat", dir_fd, path)) return Fail();
  return real(dir_fd, path, mode, flags);
}

int fchown(int fd, uid_t owner, gid_t group) {
  static auto real = NEXT(fchown);
  if (FdFails("chown", "fchown", fd)) return Fail();
  return real(fd, owner, group);
}

int fchownat(int dir_fd, const char* path, uid_t owner, gid_t group,
             int flags) {
  static auto real = NEXT(fchownat);
  if (PathFails("chown", "fchownat", dir_fd, path)) return Fail();
  return real(dir_fd, path, owner, group, flags);
}

int chown(const char* path, uid_t owner, gid_t group) {
  static auto real = NEXT(chown);
  if (PathFails("chown", "chown", AT_FDCWD, path)) return Fail();
  return real(path, owner, group);
}

int lchown(const char* path, uid_t owner, gid_t group) {
  static auto real = NEXT(lchown);
  if (PathFails("chown", "lchown", AT_FDCWD, path)) return Fail();
  return real(path, owner, group);
}

ssize_t flistxattr(int fd, char* list, size_t size) {
  static auto real = NEXT(flistxattr);
  if (FdFails("xattr", "flistxattr", fd)) return Fail();
  return real(fd, list, size);
}

ssize_t listxattr(const char* path, char* list, size_t size) {
  static auto real = NEXT(listxattr);
  if (PathFails("xattr", "listxattr", AT_FDCWD, path)) return Fail();
  return real(path, list, size);
}

ssize_t llistxattr(const char* path, char* list, size_t size) {
  static auto real = NEXT(llistxattr);
  if (PathFails("xattr", "llistxattr", AT_FDCWD, path)) return Fail();
  return real(path, list, size);
}

ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) {
  static auto real = NEXT(fgetxattr);
  if (FdFails("xattr", "fgetxattr", fd)) return Fail();
  return real(fd, name, value, size);
}

ssize_t getxattr(const char* path, const char* name, void* value, size_t size) {
  static auto real = NEXT(getxattr);
  if (PathFails("xattr", "getxattr", AT_FDCWD, path)) return Fail();
  return real(path, name, value, size);
}

ssize_t lgetxattr(const char* path, const char* name, void* value,
                  size_t size) {
  static auto real = NEXT(lgetxattr);
  if (PathFails("xattr", "lgetxattr", AT_FDCWD, path)) return Fail();
  return real(path, name, value, size);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size,
              int flags) {
  static auto real = NEXT(fsetxattr);
  if (FdFails("xattr", "fsetxattr", fd)) return Fail();
  return real(fd, name, value, size, flags);
}

int fremovexattr(int fd, const char* name) {
  static auto real = NEXT(fremovexattr);
  if (FdFails("xattr", "fremovexattr", fd)) return Fail();
  return real(fd, name);
}

int flock(int fd, int operation) {
  static auto real = NEXT(flock);
  if (FdFails("flock", "flock", fd)) return Fail();
  return real(fd, operation);
}

int fsync(int fd) {
  static auto real = NEXT(fsync);
  if (FdFails("fsync", "fsync", fd)) return Fail();
  return real(fd);
}

int fdatasync(int fd) {
  static auto real = NEXT(fdatasync);
  if (FdFails("fsync", "fdatasync", fd)) return Fail();
  return real(fd);
}

}  // extern "C"
