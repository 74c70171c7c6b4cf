// SPDX-License-Identifier: MIT
// The POSIX host's rules of writing a file that need no system call: who
// the run runs as, whose symbolic link is followed, whether an existing
// file is written in place or replaced whole (its new contents written
// under a temporary name in its own folder and renamed over it at its
// close, so that a reader, a second run or a failure never meets a file
// half written), which of its attributes a new file carries, and which
// refusals of the temporary name (temporary_names.h) send the file to be
// written in place.
#ifndef QAV_PLATFORM_POSIX_WRITING_RULES_H_
#define QAV_PLATFORM_POSIX_WRITING_RULES_H_

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qav {

// What is known of an existing file before it is replaced, and of the
// folder that holds it.
struct OldFile {
  mode_t mode = 0;  // st_mode: kind and permission bits
  nlink_t links = 0;
  uid_t owner = 0;
  gid_t group = 0;
  // The folder's permission bits and owner, looked up only for a plain file
  // with a second name (`MayWriteInPlace`).
  mode_t folder_mode = 0;
  uid_t folder_owner = 0;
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
bool MayFollowLink(uid_t link_owner, uid_t target_owner, const RunAs& run_as);

// Whether `old` may be written in place. A plain file with a second name
// may not when that name could be another user's doing: a hard link made
// to a file of the run's (or of anyone's) would have the run write that
// file. Only in a folder that no one but its owner may write, whose owner
// is the file's owner or the user the run runs as, did no one else make
// the link. Such a file is replaced whole, which leaves its other names
// their bytes, or not written at all.
bool MayWriteInPlace(const OldFile& old, const RunAs& run_as);

// The words of the refusal of a file with `links` names that may not be
// written in place (`MayWriteInPlace`) where it cannot be replaced whole
// either: it is not written at all.
std::string NotWrittenInPlaceReason(nlink_t links);

// The words of the refusal of a file opened to be written in place that is
// not the file the look-up found: another was put in its place since.
std::string ChangedSinceLookUpReason();

// How an existing file is rewritten.
enum class Rewrite {
  kInPlace,  // opened and cut in place
  kReplace,  // replaced whole; the new file is given the old owner, group,
             // permission bits and the attributes `AttributeChanges` carries
};

// Whether `old` can be replaced whole without changing what a user set up
// on it: a plain file with no second name (or one that may not be written
// in place), whose owner is `run_as.user` or that the run can give back
// to its owner, as the superuser can.
Rewrite RewriteFor(const OldFile& old, const RunAs& run_as);

// A file's extended attributes: the value of each by its name.
using Attributes = std::map<std::string, std::string>;

// One change to a new file's extended attributes: `name` set to `value`,
// or removed when there is none.
struct AttributeChange {
  std::string name;
  std::optional<std::string> value;

  bool operator==(const AttributeChange&) const = default;
};

// Whether a replacement may carry the attribute `name`: a file's access
// control list ("system.posix_acl_access") and its security labels
// ("security.*"), which say who may read and write it.
bool CarriesAttribute(std::string_view name);

// The changes that give a new file, made with the attributes `made`, the
// attributes `old` of the file it replaces: an attribute the new file got
// anyway with the same value (a folder's default access list, the label
// of every file there) needs none. Nothing when an attribute differs that
// is not carried: the file is then written in place.
std::optional<std::vector<AttributeChange>> AttributeChanges(
    const Attributes& old, const Attributes& made);

// Whether creating the temporary name was refused for a reason that creating
// the file under its own name need not meet: the folder refuses new names
// to us, or the longer name is too long. The file is then written in place.
// A name that is taken is none: it is passed over for another, and where
// every one is taken the creation fails, so that names planted in a folder
// never choose how a file is written.
bool RefusesTemporaryName(int error_number);

}  // namespace qav

#endif  // QAV_PLATFORM_POSIX_WRITING_RULES_H_
