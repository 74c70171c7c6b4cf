// SPDX-License-Identifier: MIT
// The names a run has seen in each folder. Names were written for a
// case-blind file system: a name that does not exist with its exact case is
// matched without regard to ASCII case. Each folder is read from the host at
// most once a run into a map from the case-folded name to the name on disk,
// and every file the run creates is added to it; a fresh read is asked for
// only when an open proves the map out of date.
#ifndef QAV_PLATFORM_POSIX_FOLDER_NAMES_H_
#define QAV_PLATFORM_POSIX_FOLDER_NAMES_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/case_blind_index.h"
#include "platform/host_errors.h"
#include "platform/host_names.h"
#include "platform/host_paths.h"
#include "platform/posix_link_walk.h"

namespace qav {

class FolderNames final {
 public:
  // With names taken as given (`TakesNamesAsGiven`) nothing is matched
  // without regard to case:
  // folders are kept as given and only exact names are found.
  explicit FolderNames(NameRules rules = NameRules::kConfigured)
      : rules_(rules) {}
  FolderNames(const FolderNames&) = delete;
  FolderNames& operator=(const FolderNames&) = delete;

  // `folder` with each component that does not exist with its exact case
  // replaced by the entry of its folder that matches it ignoring case (the
  // first in byte order of several); from the first component that matches
  // nothing on, the rest is kept as given. Worked out once a run per
  // folder. A refused look-up (other than a missing entry) raises the
  // failure of `operation`, the file operation it serves. The first
  // `literal` bytes are a host path given as it is, kept unmatched.
  const std::string& MatchFolderCase(const std::string& folder,
                                     HostOperation operation,
                                     std::size_t literal = 0);

  // True when `folder` has been read this run.
  bool HasRead(const std::string& folder) const;

  // Reads `folder` anew, replacing what was known of it. A folder that is
  // missing, or no folder, is remembered as holding nothing. Any other
  // refusal raises the failure of `operation`.
  void Read(const std::string& folder, HostOperation operation);

  // Reads `folder` as `Read` does, but a read that is refused, or finds no
  // folder, leaves what was known of it as it was and returns false.
  bool TryRead(const std::string& folder);

  // The name on disk of `name` in `folder` as last read: `name` itself when
  // the folder holds it with that exact case, else the first in byte order
  // of the names equal to it ignoring case (only with the configured name
  // rules), else nothing.
  // REQUIRES: `HasRead(folder)`.
  std::optional<std::string> Find(const std::string& folder,
                                  std::string_view name) const;

  // True when `folder`, as last read, is a folder that could be listed.
  // REQUIRES: `HasRead(folder)`.
  bool IsFolder(const std::string& folder) const;

  // Records that the run created `name` in `folder`.
  void Add(const std::string& folder, const std::string& name);

  // A descriptor (O_PATH) of `folder`, opened at the first ask and held for
  // the rest of the run: the folder's identity is taken once, so that every
  // later step on its files (a listing's read, a header's look-up, its
  // temporary file, the rename) works in that one folder, whatever is put
  // in its place under its name meanwhile. -1 with errno set when it cannot
  // be opened, asked again the next time.
  int Held(const std::string& folder);

  // The hidden names of `folder` in the form of this program's temporary
  // files that may be a run's (posix_folder_entries.h), as last read, less
  // those taken away since. One listing of a folder serves both the matching of
  // names and the removal of leftovers. REQUIRES: `HasRead(folder)`.
  std::vector<std::string>& TemporaryNames(const std::string& folder);

 private:
  // The names of one folder as read, and what the run added.
  struct Listing {
    bool is_folder = false;
    CaseBlindIndex names;
    // The names of the temporary form.
    std::vector<std::string> temporaries;
  };

  // The listing of `folder`; false when the folder refused to be read
  // (other than by being missing), with the refusal in `error_number`.
  static bool ReadListing(const std::string& folder, Listing& listing,
                          int& error_number);
  const Listing& At(const std::string& folder) const;
  std::string MatchComponents(const std::string& folder,
                              HostOperation operation, std::size_t literal);

  NameRules rules_;
  std::unordered_map<std::string, Listing> listings_;
  std::map<std::string, std::string> matched_folders_;
  std::unordered_map<std::string, Descriptor> held_;
};

}  // namespace qav

#endif  // QAV_PLATFORM_POSIX_FOLDER_NAMES_H_
