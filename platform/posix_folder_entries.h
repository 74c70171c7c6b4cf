// SPDX-License-Identifier: MIT
// Reading the names of one folder whole, in a few large reads.
#ifndef QAV_PLATFORM_POSIX_FOLDER_ENTRIES_H_
#define QAV_PLATFORM_POSIX_FOLDER_ENTRIES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/case_blind_index.h"

namespace qav {

// The names of one folder in the order it lists them.
struct FolderEntries {
  bool opened = false;  // the folder could be opened for listing
  std::string names;    // each name followed by a NUL byte
  std::size_t count = 0;
  // The names in the form of this program's temporary files that may be a
  // run's file: a plain file, or one the listing does not tell the kind
  // of. A link, a folder or a FIFO of that form is no run's, and is never
  // looked at.
  std::vector<std::string> temporaries;

  // Calls `visit(std::string_view name)` with each name in turn.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    ForEachNulEndedName(
        names, [&visit](std::string_view name, std::size_t) { visit(name); });
  }
};

// Reads every name of `folder` ("" for the current folder) into
// `entries`. Gives 0, or the errno of the refusal: of the opening, with
// `entries.opened` false, or of a read.
int ReadFolderEntries(const std::string& folder, FolderEntries& entries);

}  // namespace qav

#endif  // QAV_PLATFORM_POSIX_FOLDER_ENTRIES_H_
