// Replacing a file whole: the new contents are written under a temporary
// name in the file's own folder and renamed over the file at its close, so
// that a reader, a second run or a failure never meets a file half written.
// These are the rules of that method that need no system call: the
// temporary name, which leftovers are a file's own, and when the old file
// must be written in place instead.
#ifndef QAV_PLATFORM_WHOLE_REPLACEMENT_H_
#define QAV_PLATFORM_WHOLE_REPLACEMENT_H_

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/temporary_names.h"

namespace qav {

// The temporary name that process `pid` writes `path` under: in the same
// folder, hidden (a leading dot), marked as this program's, carrying the
// process id: "DIR1.HED" becomes ".DIR1.HED.qav40-1234".
std::string TemporaryPathFor(const std::string& path, pid_t pid);

// The process id in `entry`, a name in a folder, when it is a temporary
// name of the file named `file_name` (its name part compared without
// regard to case, as file names are); else nothing.
std::optional<pid_t> LeftoverProcess(std::string_view entry,
                                     std::string_view file_name);

// What is known of an existing file before it is replaced.
struct OldFile {
  mode_t mode = 0;  // st_mode: kind and permission bits
  nlink_t links = 0;
  uid_t owner = 0;
  gid_t group = 0;
  bool extended_attributes = false;  // ACLs, security labels, ...
};

// Who the program runs as.
struct RunAs {
  uid_t user = 0;
  gid_t group = 0;
};

// Whether a run follows a symbolic link owned by `link_owner` to what is
// owned by `target_owner` (for a link to nothing yet: the folder its
// target would be made in): a link of the user the run runs as leads
// anywhere; any other only where its owner could write anyway. A link that
// another user planted, in a folder whoever's, would else aim the run's
// writing at a file of that user's choice; it is never followed.
bool FollowsLink(uid_t link_owner, uid_t target_owner, const RunAs& run_as);

// How an existing file is rewritten.
enum class Rewrite {
  kInPlace,           // opened and cut in place
  kReplace,           // replaced whole; owner and group come out as before
  kReplaceWithOwner,  // replaced whole; the new file is given the old owner
                      // and group, where `run_as` may keep them
};

// Whether `old` can be replaced whole without changing what a user set up
// on it: a plain file with one name and no extended attributes, whose
// owner is `run_as.user` (or the run can give it back, as the superuser can).
Rewrite RewriteFor(const OldFile& old, const RunAs& run_as);

// Whether a file created with `mode` under `umask` needs its permission
// bits set afterwards to come out as `mode`.
bool NeedsModeSet(mode_t mode, mode_t umask);

// Whether creating the temporary name was refused for a reason that creating
// the file under its own name need not meet: the folder refuses new names
// to us, or the longer name is too long. The file is then written in place.
bool RefusesTemporaryName(int error_number);

}  // namespace qav

#endif  // QAV_PLATFORM_WHOLE_REPLACEMENT_H_
