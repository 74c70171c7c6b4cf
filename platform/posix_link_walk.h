// SPDX-License-Identifier: MIT
// The walk along symbolic links that PosixHost opens a file by, one link at
// a time: where it stands, what one step past a link met, and the rule
// that a link the run does not own leads only to what its owner owns. Its
// users are posix_links.cc's opens and look-ups.
#ifndef QAV_PLATFORM_POSIX_LINK_WALK_H_
#define QAV_PLATFORM_POSIX_LINK_WALK_H_

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/host_paths.h"
#include "platform/posix_writing_rules.h"

namespace qav {

// As many links as the system itself follows for one name.
inline constexpr int kMostLinks = 40;

// The reason an open to write gives for a FIFO that no process reads: it
// is opened without waiting, and refused at once.
inline constexpr std::string_view kFifoWithoutReaderReason =
    "a FIFO that no process has open for reading: not waited for";

// A descriptor closed with its holder; AT_FDCWD, the current folder, until
// another is held. A borrowed one (`Borrow`) is another holder's and is
// never closed here.
class Descriptor final {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept { Take(other); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Reset(AT_FDCWD); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0 || fd_ == AT_FDCWD; }
  void Reset(int fd) {
    if (fd_ >= 0 && owned_) ::close(fd_);
    fd_ = fd;
    owned_ = true;
  }
  // Stands at `fd`, which its holder keeps open for longer than this.
  void Borrow(int fd) {
    Reset(fd);
    owned_ = false;
  }
  void Take(Descriptor& other) {
    Reset(other.fd_);
    owned_ = other.owned_;
    other.fd_ = AT_FDCWD;
  }

 private:
  int fd_ = AT_FDCWD;
  bool owned_ = true;
};

// Why a link is not followed: it is owned by `link_owner`, who is not the
// user the run runs as, and what it names (`in_folder`: the folder its
// file would be created in) is owned by `found_owner`.
struct LinkRefusal {
  uid_t link_owner = 0;
  uid_t found_owner = 0;
  bool in_folder = false;
};

// Where a walk along links stands: at `name` looked up from `folder`, and
// what that entry must be to be taken. It starts at the path asked for,
// from the current folder; after a link, `name` is one part.
struct LinkWalk {
  explicit LinkWalk(std::string path) : name(std::move(path)) {}
  // From `in_folder`, a name in the folder held as `at`, which outlives
  // the walk.
  LinkWalk(int at, std::string in_folder) : name(std::move(in_folder)) {
    folder.Borrow(at);
  }

  Descriptor folder;
  std::string name;
  // After a link that the run does not own: its owner, who must own what
  // it names.
  std::optional<uid_t> owner;
  // That link's target was missing: it is made anew, never taken as found.
  bool make_new = false;
};

// What one step along a link met.
struct LinkStep {
  int error_number = 0;     // a refused look-up, or 0
  bool not_a_link = false;  // replaced by something else since
  std::optional<LinkRefusal> refusal;
};

// A link's text as the folder to look in from the link's own folder ("":
// that folder) and the last part there; a text ending in a slash names
// that folder itself.
FolderAndName SplitLinkText(const std::string& text);

// An O_PATH descriptor of the folder that holds `path` (looked up from
// `at`), or -1 with errno set.
int OpenFolderOf(int at, const std::string& path);

// Whether what the next step names may be taken, as the walk requires: by
// the owner `found_owner` of what was found there.
std::optional<LinkRefusal> RefusalOf(const LinkWalk& walk, uid_t found_owner);

// Follows the link `walk` stands at one step, when the rule lets it: the
// walk then stands at what the link's text names, looked up from the link's
// folder. The link's owner and its text are read from one descriptor of
// it, so a link put in its place meanwhile is never followed by the check
// of another.
LinkStep FollowLink(LinkWalk& walk, const RunAs& run_as);

// The diagnostic's reason for `refusal`: whose link, and whose is what it
// names.
std::string RefusalText(const LinkRefusal& refusal);

}  // namespace qav

#endif  // QAV_PLATFORM_POSIX_LINK_WALK_H_
