// SPDX-License-Identifier: MIT
#include "tests/support/posix_file_kinds.h"

#include <string.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace qav {

void MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    throw std::runtime_error("socket path too long: " + path);
  }
  path.copy(address.sun_path, path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool bound =
      fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address),
                        sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  if (!bound) throw std::runtime_error("cannot make a socket at " + path);
}

std::optional<std::string> SomeBlockDevice() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
    struct stat info;
    if (::lstat(entry.path().c_str(), &info) == 0 && S_ISBLK(info.st_mode) &&
        ::access(entry.path().c_str(), R_OK) == 0) {
      return entry.path().string();
    }
  }
  return std::nullopt;
}

BindMount::BindMount(const std::string& source, const std::string& target)
    : target_(target) {
  if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    refusal_ = std::string("mount --bind refused: ") + ::strerror(errno);
  }
}

BindMount::~BindMount() {
  if (mounted()) ::umount2(target_.c_str(), MNT_DETACH);
}

}  // namespace qav
