// SPDX-License-Identifier: MIT
// Files that are no plain files, made in a test's folder: a socket, a
// block device found on the machine, a file mounted over another.
#ifndef QAV_TESTS_SUPPORT_POSIX_FILE_KINDS_H_
#define QAV_TESTS_SUPPORT_POSIX_FILE_KINDS_H_

#include <optional>
#include <string>

namespace qav {

// Leaves a socket at `path`, bound and then closed: a name that no file
// can be opened on. Throws when the host refuses.
void MakeSocket(const std::string& path);

// A block device of this machine that the process may read, when /dev
// holds one.
std::optional<std::string> SomeBlockDevice();

// For its lifetime the file `source` is mounted over the file `target`
// (a bind mount), where the process may mount.
class BindMount final {
 public:
  BindMount(const std::string& source, const std::string& target);
  ~BindMount();
  BindMount(const BindMount&) = delete;
  BindMount& operator=(const BindMount&) = delete;

  bool mounted() const { return refusal_.empty(); }
  // Why the mount was refused, empty when it was made.
  const std::string& refusal() const { return refusal_; }

 private:
  std::string target_;
  std::string refusal_;
};

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_POSIX_FILE_KINDS_H_
