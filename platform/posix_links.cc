// Opening a header in place as PosixHost does, one symbolic link at a time:
// a link is followed only when `FollowsLink` allows it, and a FIFO that no
// process reads refuses at once instead of holding the run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "failure/failure.h"
#include "platform/folder_names.h"
#include "platform/host_errors.h"
#include "platform/posix_host.h"
#include "platform/whole_replacement.h"

namespace qav {
namespace {

// As many links as the system itself follows for one name.
constexpr int kMostLinks = 40;

// A descriptor closed with its holder; AT_FDCWD, the current folder, until
// another is held.
class Descriptor final {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Reset(AT_FDCWD); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0 || fd_ == AT_FDCWD; }
  int Release() {
    const int fd = fd_;
    fd_ = AT_FDCWD;
    return fd;
  }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = AT_FDCWD;
};

// What one step along a link met.
struct LinkStep {
  int error_number = 0;     // a refused look-up, or 0
  bool not_a_link = false;  // replaced by something else since
  bool refused = false;     // a link the rule does not follow
  uid_t owner = 0;          // the refused link's owner
};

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

// Follows the link at `path` (relative to `at`) one step, when the rule
// lets it: `at` becomes the folder that holds the link and `path` the
// link's text, to be looked up from there. The link's owner and its text
// are read from one descriptor of it, so a link put in its place meanwhile
// is never followed by the check of another.
LinkStep FollowLink(Descriptor& at, std::string& path, const RunAs& run_as) {
  LinkStep step;
  const Descriptor link(
      ::openat(at.get(), path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!link.valid()) {
    step.error_number = errno;
    return step;
  }
  const std::string parent = SplitHostPath(path).folder;
  Descriptor folder(::openat(at.get(), parent.empty() ? "." : parent.c_str(),
                             O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat link_info;
  struct stat folder_info;
  if (!folder.valid() || ::fstat(link.get(), &link_info) != 0 ||
      ::fstat(folder.get(), &folder_info) != 0) {
    step.error_number = errno;
    return step;
  }
  if (!S_ISLNK(link_info.st_mode)) {
    step.not_a_link = true;
    return step;
  }
  if (!FollowsLink(link_info.st_uid, folder_info.st_uid, run_as)) {
    step.refused = true;
    step.owner = link_info.st_uid;
    return step;
  }
  std::optional<std::string> text = LinkText(link.get());
  if (!text) {
    step.error_number = errno;
    return step;
  }
  at.Reset(folder.Release());
  path = std::move(*text);
  return step;
}

[[noreturn]] void RaiseRefusedLink(uid_t owner) {
  const std::string reason =
      "symbolic link not followed: it is owned by user " +
      std::to_string(owner) +
      ", who is neither the user the run runs as nor the owner of its folder";
  RaiseFailure(FailureFor(HostOperation::kOpenForWriting, EACCES),
               HostError{EACCES, reason});
}

// A FIFO opened without waiting and with no reader refuses with ENXIO.
[[noreturn]] void RaiseRefusedOpen(int at, const std::string& path,
                                   int error_number, HostOperation operation) {
  struct stat info;
  if (error_number == ENXIO &&
      ::fstatat(at, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISFIFO(info.st_mode)) {
    RaiseFailure(FailureFor(operation, ENXIO),
                 HostError{ENXIO,
                           "a FIFO that no process has open for reading: not "
                           "waited for"});
  }
  RaiseHostFailure(operation, error_number);
}

// Takes back the O_NONBLOCK the open was made with: what is written then
// waits for the reader of a FIFO, as any writing does.
int Blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error_number = errno;
    ::close(fd);
    RaiseHostFailure(HostOperation::kOpenForWriting, error_number);
  }
  return fd;
}

}  // namespace

int PosixHost::OpenFollowingOwnLinks(const std::string& folder,
                                     const std::string& name, bool create) {
  Descriptor at;
  std::string path = JoinHostPath(folder, name);
  bool through_link = false;
  for (int links = 0;;) {
    // A link to a missing file creates that file.
    const bool creates = create || through_link;
    const HostOperation operation =
        creates ? HostOperation::kCreate : HostOperation::kOpenForWriting;
    const int flags = O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC |
                      O_NOCTTY | (creates ? O_CREAT : 0);
    int fd;
    do {
      fd = ::openat(at.get(), path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return Blocking(fd);
    // With O_NOFOLLOW only a link as the last part gives ELOOP.
    if (errno != ELOOP) {
      if (errno == ENOENT && !creates) return -1;
      RaiseRefusedOpen(at.get(), path, errno, operation);
    }
    if (++links > kMostLinks) RaiseHostFailure(operation, ELOOP);
    const LinkStep step = FollowLink(at, path, run_as_);
    if (step.refused) RaiseRefusedLink(step.owner);
    if (step.error_number != 0) {
      RaiseHostFailure(operation, step.error_number);
    }
    // A link replaced meanwhile by a file: opened again as that file.
    through_link = through_link || !step.not_a_link;
  }
}

std::optional<uid_t> PosixHost::RefusedLinkOwner(const std::string& folder,
                                                 const std::string& name) {
  Descriptor at;
  std::string path = JoinHostPath(folder, name);
  for (int links = 0; links < kMostLinks; ++links) {
    struct stat info;
    if (::fstatat(at.get(), path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(info.st_mode)) {
      return std::nullopt;
    }
    const LinkStep step = FollowLink(at, path, run_as_);
    if (step.refused) return step.owner;
    if (step.error_number != 0 || step.not_a_link) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace qav
