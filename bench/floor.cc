// SPDX-License-Identifier: MIT
// floor: the least work a header run can do, as a yardstick for qav40.
//
// Usage: floor [--replace inplace|rename|guarded] [--header-bytes N]
//              [--read-folder]
//
// Run in a folder that holds QAV.CFG and the listings DIR1 ... DIR<n>, where
// n is the number on the first line of QAV.CFG, it does what qav40 does with
// as few system calls as it can: reads QAV.CFG, then for each directory reads
// DIR<n> with read() into one buffer, counts the entry lines (not empty, not
// starting with a blank or "%") and sums their size column (columns 15 to
// 21) in the simplest way that is right for the listings make_listing
// writes, writes one console line "Creating & Updating  DIR<n>.HED" and a
// header DIR<n>.HED of seven lines and N bytes (702 by default, the size of
// a qav40 header with 4-byte colour codes) showing the two totals and the
// date.
//
// The header replaces the old one as qav40 does:
//   inplace  open the header for writing, cutting it to zero length (or
//            create it), write it in one call, close;
//   rename   write a temporary file of the run in the same folder (created
//            exclusively), close it and rename it over the header; an old
//            header's permission bits are kept;
//   guarded  rename, after the two checks that decide whether an old header
//            may be replaced at all: that it carries no extended attributes
//            and that it may be written (a rename must never replace a file
//            that opening it for writing would refuse).
// With --read-folder it first reads the names of the current folder once,
// with opendir and readdir, and keeps nothing of them: the bare read a first
// run in a crowded folder cannot avoid.
// Listing lines end in LF or CR LF here; the listing ends at its 1Ah byte or
// at the physical end. Any failure ends the run with a message and status 1.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr std::size_t kBufferSize = std::size_t{256} << 10;
constexpr std::size_t kSizeColumn = 14;  // 0-based start of the size column
constexpr std::size_t kSizeWidth = 7;
constexpr int kHeaderLines = 7;
constexpr long kDefaultHeaderBytes = 702;
constexpr long kMaxHeaderBytes = 4096;
constexpr int kMaxDirectories = 101;

enum class Replace { kInPlace, kRename, kGuarded };

char buffer[kBufferSize];

[[noreturn]] void Fail(const char* what, const char* name) {
  std::fprintf(stderr, "floor: %s %s: %s\n", what, name, std::strerror(errno));
  std::exit(1);
}

int OpenForReading(const char* name) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open", name);
  return fd;
}

void WriteAll(int fd, const char* data, std::size_t size, const char* name) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) Fail("cannot write", name);
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

void CloseFile(int fd, const char* name) {
  if (::close(fd) != 0) Fail("cannot close", name);
}

// The whole number in the size column of an entry line, or 0.
long long SizeColumn(const char* line, std::size_t length) {
  long long value = 0;
  for (std::size_t i = kSizeColumn; i < kSizeColumn + kSizeWidth && i < length;
       ++i) {
    if (line[i] >= '0' && line[i] <= '9') value = value * 10 + (line[i] - '0');
  }
  return value;
}

struct Totals {
  long files = 0;
  long long bytes = 0;
};

// Counts the complete lines of buffer[0, size); returns where the last
// (unfinished) line begins.
std::size_t CountLines(std::size_t size, Totals& totals) {
  std::size_t start = 0;
  while (start < size) {
    const void* found = std::memchr(buffer + start, '\n', size - start);
    if (found == nullptr) break;
    const std::size_t end =
        static_cast<std::size_t>(static_cast<const char*>(found) - buffer);
    std::size_t length = end - start;
    if (length > 0 && buffer[end - 1] == '\r') --length;
    const char first = length > 0 ? buffer[start] : ' ';
    if (first != ' ' && first != '%') {
      ++totals.files;
      totals.bytes += SizeColumn(buffer + start, length);
    }
    start = end + 1;
  }
  return start;
}

Totals ScanListing(const char* name) {
  const int fd = OpenForReading(name);
  Totals totals;
  std::size_t kept = 0;  // bytes of an unfinished line at the buffer's start
  bool at_end = false;
  while (!at_end) {
    const ssize_t got = ::read(fd, buffer + kept, kBufferSize - kept);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail("cannot read", name);
    std::size_t size = kept + static_cast<std::size_t>(got);
    if (const void* eof = std::memchr(buffer + kept, '\x1A', size - kept)) {
      size = static_cast<std::size_t>(static_cast<const char*>(eof) - buffer);
      at_end = true;
    }
    if (got == 0) at_end = true;
    if (at_end && size > 0 && buffer[size - 1] != '\n') buffer[size++] = '\n';
    const std::size_t done = CountLines(size, totals);
    kept = size - done;
    if (kept == kBufferSize) {
      errno = EFBIG;
      Fail("line too long in", name);
    }
    std::memmove(buffer, buffer + done, kept);
  }
  CloseFile(fd, name);
  return totals;
}

// The number on the first line of QAV.CFG.
int DirectoryCount() {
  const int fd = OpenForReading("QAV.CFG");
  ssize_t got;
  do {
    got = ::read(fd, buffer, kBufferSize - 1);
  } while (got < 0 && errno == EINTR);
  if (got < 0) Fail("cannot read", "QAV.CFG");
  CloseFile(fd, "QAV.CFG");
  buffer[got] = '\0';
  const int count = std::atoi(buffer);
  return count < 0 ? 0 : (count > kMaxDirectories ? kMaxDirectories : count);
}

// Seven CR LF separated lines (the last without a line end) of exactly
// `size` bytes; the sixth shows the totals and the date.
std::size_t ComposeHeader(const Totals& totals, char* out, long size) {
  char values[128];
  const std::time_t now = std::time(nullptr);
  std::tm today;
  localtime_r(&now, &today);
  const int shown = std::snprintf(
      values, sizeof values,
      "Files  %-6ld Bytes  %-12lld Updated %02d-%02d-%04d", totals.files,
      totals.bytes, today.tm_mon + 1, today.tm_mday, today.tm_year + 1900);
  const long body = size - 2 * (kHeaderLines - 1);  // without the line ends
  const long per_line = body / kHeaderLines;
  char* at = out;
  for (int line = 1; line <= kHeaderLines; ++line) {
    long length =
        line == kHeaderLines ? body - per_line * (kHeaderLines - 1) : per_line;
    long filled = 0;
    if (line == 6) {
      filled = shown < length ? shown : length;
      std::memcpy(at, values, static_cast<std::size_t>(filled));
    }
    std::memset(at + filled, '\xC4', static_cast<std::size_t>(length - filled));
    at += length;
    if (line < kHeaderLines) {
      *at++ = '\r';
      *at++ = '\n';
    }
  }
  return static_cast<std::size_t>(at - out);
}

void WriteInPlace(const char* name, const char* data, std::size_t size) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail("cannot create", name);
  WriteAll(fd, data, size, name);
  CloseFile(fd, name);
}

void WriteByRename(const char* name, const char* data, std::size_t size,
                   mode_t new_mode, bool guarded) {
  static const long pid = static_cast<long>(::getpid());
  char temporary[64];
  std::snprintf(temporary, sizeof temporary, ".%s.%ld.tmp", name, pid);
  struct stat old;
  const bool has_old = ::lstat(name, &old) == 0;
  if (guarded && has_old &&
      (::llistxattr(name, nullptr, 0) > 0 ||
       ::faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0)) {
    Fail("would write in place", name);
  }
  const int fd =
      ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) Fail("cannot create", temporary);
  const mode_t old_mode = has_old ? (old.st_mode & 07777) : new_mode;
  if (old_mode != new_mode && ::fchmod(fd, old_mode) != 0) {
    Fail("cannot set the mode of", temporary);
  }
  WriteAll(fd, data, size, temporary);
  CloseFile(fd, temporary);
  if (::rename(temporary, name) != 0) Fail("cannot rename over", name);
}

// Reads every name of the current folder once; gives how many there are.
long ReadFolderNames() {
  DIR* dir = ::opendir(".");
  if (dir == nullptr) Fail("cannot open folder", ".");
  long names = 0;
  errno = 0;
  while (::readdir(dir) != nullptr) ++names;
  if (errno != 0) Fail("cannot read folder", ".");
  ::closedir(dir);
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  Replace replace = Replace::kInPlace;
  long header_bytes = kDefaultHeaderBytes;
  bool read_folder = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--replace") == 0 && i + 1 < argc) {
      const char* how = argv[++i];
      if (std::strcmp(how, "inplace") == 0) {
        replace = Replace::kInPlace;
      } else if (std::strcmp(how, "rename") == 0) {
        replace = Replace::kRename;
      } else if (std::strcmp(how, "guarded") == 0) {
        replace = Replace::kGuarded;
      } else {
        argc = 0;  // shows the usage
      }
    } else if (std::strcmp(argv[i], "--header-bytes") == 0 && i + 1 < argc) {
      header_bytes = std::atol(argv[++i]);
    } else if (std::strcmp(argv[i], "--read-folder") == 0) {
      read_folder = true;
    } else {
      argc = 0;
    }
  }
  if (argc == 0 || header_bytes < 2 * kHeaderLines ||
      header_bytes > kMaxHeaderBytes) {
    std::fputs(
        "usage: floor [--replace inplace|rename|guarded] [--header-bytes N]\n"
        "             [--read-folder]\n"
        "  N: 14 to 4096 (default 702)\n",
        stderr);
    return 2;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t new_mode = 0666 & ~mask;
  if (read_folder && ReadFolderNames() == 0) Fail("no names in", ".");
  const int count = DirectoryCount();
  static char header[kMaxHeaderBytes];
  for (int n = 1; n <= count; ++n) {
    char listing[16];
    char name[32];
    char console[64];
    std::snprintf(listing, sizeof listing, "DIR%d", n);
    std::snprintf(name, sizeof name, "DIR%d.HED", n);
    const Totals totals = ScanListing(listing);
    const std::size_t size = ComposeHeader(totals, header, header_bytes);
    const int shown = std::snprintf(console, sizeof console,
                                    "Creating & Updating  %s\r\n", name);
    WriteAll(STDOUT_FILENO, console, static_cast<std::size_t>(shown), "stdout");
    if (replace == Replace::kInPlace) {
      WriteInPlace(name, header, size);
    } else {
      WriteByRename(name, header, size, new_mode, replace == Replace::kGuarded);
    }
  }
  return 0;
}
