// SPDX-License-Identifier: MIT
// A preloaded library that logs, in order, what the program writes to its
// standard handles and how it changes the terminal's settings: the order
// that the closing steps keep.
//
// Environment:
//   QAV_TRACE_LOG   the file the lines are appended to:
//                     write <fd> <bytes, each byte below 20h or above 7Eh
//                            and each backslash as \xHH>
//                     tcsetattr <fd> TCSANOW|TCSADRAIN|TCSAFLUSH
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "tests/binary/next_symbol.h"

namespace {

// The log is opened and written straight through the kernel, so that it
// logs nothing of its own.
void Log(const std::string& line) {
  static const int log_fd = [] {
    const char* path = getenv("QAV_TRACE_LOG");
    if (path == nullptr) return -1;
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path,
                                    O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                                    0644));
  }();
  if (log_fd < 0) return;
  const std::string text = line + "\n";
  syscall(SYS_write, log_fd, text.data(), text.size());
}

std::string Shown(const void* data, size_t size) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<const unsigned char*>(data)[i];
    if (byte < 0x20 || byte > 0x7E || byte == '\\') {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

const char* WhenName(int when) {
  switch (when) {
    case TCSANOW:
      return "TCSANOW";
    case TCSADRAIN:
      return "TCSADRAIN";
    case TCSAFLUSH:
      return "TCSAFLUSH";
    default:
      return "?";
  }
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
  static auto real = NEXT(write);
  if (fd >= 0 && fd <= 2) {
    Log("write " + std::to_string(fd) + " " + Shown(data, size));
  }
  return real(fd, data, size);
}

int tcsetattr(int fd, int when, const struct termios* settings) {
  static auto real = NEXT(tcsetattr);
  Log("tcsetattr " + std::to_string(fd) + " " + WhenName(when));
  return real(fd, when, settings);
}

}  // extern "C"
