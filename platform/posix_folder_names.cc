// SPDX-License-Identifier: MIT
#include "platform/posix_folder_names.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "failure/failure.h"
#include "platform/posix_calls.h"
#include "platform/posix_folder_entries.h"

namespace qav {
namespace {

// Matches names written without regard to case to the names on disk, and keeps what was read of
// each folder. A folder path is resolved one component at a time, and a parent is listed only
// where the exact component is missing; the result is remembered in `matched_folders_`. Existence
// is asked with lstat, so a dangling link counts as there. Find, IsFolder and TemporaryNames
// answer from the stored listing alone, so Read or a successful TryRead of the same folder must
// come first. Held keeps its descriptors apart from the listings.
bool Exists(const std::string& path, HostOperation operation) {
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0) return true;
  if (IsMissing(errno)) return false;
  RaiseHostFailure(operation, errno);
}

// One folder of a path being matched: trailing slashes name no other folder.
std::string ListingKey(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

const std::string& FolderNames::MatchFolderCase(const std::string& folder,
                                                HostOperation operation,
                                                std::size_t literal) {
  // No name holds a NUL byte: the key of a folder with a part taken as it
  // is cannot be that of a folder matched whole.
  const std::string key =
      literal == 0 ? folder : folder + '\0' + std::to_string(literal);
  auto known = matched_folders_.find(key);
  if (known == matched_folders_.end()) {
    known = matched_folders_
                .emplace(key, MatchComponents(folder, operation, literal))
                .first;
  }
  // The reference outlasts later calls: a std::map does not move its elements on insertion, and no
  // entry is erased.
  return known->second;
}

std::string FolderNames::MatchComponents(const std::string& folder,
                                         HostOperation operation,
                                         std::size_t literal) {
  if (folder.empty() || TakesNamesAsGiven(rules_) ||
      Exists(folder, operation)) {
    return folder;
  }
  std::size_t start = literal > 0 ? std::min(literal, folder.size())
                                  : (folder[0] == '/' ? 1 : 0);
  std::string matched = folder.substr(0, start);
  // With `literal` 4, "/mnt/Data" starts with "/mnt" kept as it is; the slash is taken here, so
  // that matching begins at "Data".
  if (literal > 0 && start < folder.size() && folder[start] == '/') {
    matched += '/';
    ++start;
  }
  // For "/srv/Data/in" where the disk has "data": "srv" exists, "Data" does not, so "/srv" is
  // listed and gives "data", and "in" is then tested as "/srv/data/in".
  while (start < folder.size()) {
    const std::size_t stop = std::min(folder.find('/', start), folder.size());
    const std::string component = folder.substr(start, stop - start);
    // "/srv/" is listed under "/srv"; the root stays "/", and a relative path begins with the
    // empty key, the current folder.
    const std::string key = ListingKey(matched);
    if (component.empty() || Exists(matched + component, operation)) {
      matched += component;
    } else {
      if (!HasRead(key)) Read(key, operation);
      const std::optional<std::string> found = Find(key, component);
      if (!found) return matched + folder.substr(start);
      matched += *found;
    }
    if (stop < folder.size()) matched += '/';
    start = stop + 1;
  }
  return matched;
}

bool FolderNames::HasRead(const std::string& folder) const {
  return listings_.contains(folder);
}

bool FolderNames::ReadListing(const std::string& folder, Listing& listing,
                              int& error_number) {
  FolderEntries entries;
  error_number = ReadFolderEntries(folder, entries);
  // A missing folder counts as read, with `is_folder` false and no names; any other refusal to
  // open is a failure.
  if (!entries.opened) return IsMissing(error_number);
  listing.is_folder = true;
  listing.temporaries = std::move(entries.temporaries);
  listing.names.InsertAll(std::move(entries.names), entries.count);
  return error_number == 0;
}

void FolderNames::Read(const std::string& folder, HostOperation operation) {
  Listing listing;
  int error_number = 0;
  if (!ReadListing(folder, listing, error_number)) {
    RaiseHostFailure(operation, error_number);
  }
  // Stored only after the whole read succeeded, so a refusal leaves the earlier listing in place.
  listings_.insert_or_assign(folder, std::move(listing));
}

bool FolderNames::TryRead(const std::string& folder) {
  Listing listing;
  int error_number = 0;
  // A folder that a file was just found in and that reads as missing has
  // not been read at all.
  if (!ReadListing(folder, listing, error_number) || !listing.is_folder) {
    return false;
  }
  listings_.insert_or_assign(folder, std::move(listing));
  return true;
}

const FolderNames::Listing& FolderNames::At(const std::string& folder) const {
  // Throws std::out_of_range for a folder that was never read.
  return listings_.at(folder);
}

std::optional<std::string> FolderNames::Find(const std::string& folder,
                                             std::string_view name) const {
  const std::optional<std::string_view> found = At(folder).names.Find(name);
  if (!found) return std::nullopt;
  if (*found != name && TakesNamesAsGiven(rules_)) return std::nullopt;
  return std::string(*found);
}

bool FolderNames::IsFolder(const std::string& folder) const {
  return At(folder).is_folder;
}

void FolderNames::Add(const std::string& folder, const std::string& name) {
  // An unread folder gets no listing here: one holding this name alone would make HasRead true and
  // hide the folder's other names.
  auto listing = listings_.find(folder);
  if (listing != listings_.end()) listing->second.names.Insert(name);
}

int FolderNames::Held(const std::string& folder) {
  if (const auto held = held_.find(folder); held != held_.end()) {
    return held->second.get();
  }
  const int fd = ::open(folder.empty() ? "." : folder.c_str(),
                        O_PATH | O_DIRECTORY | O_CLOEXEC);
  // A failure is not stored, which lets the next call try again.
  if (fd < 0) return -1;
  return held_.emplace(folder, Descriptor(fd)).first->second.get();
}

std::vector<std::string>& FolderNames::TemporaryNames(
    const std::string& folder) {
  // This is the stored list itself, so names the caller removes stay removed until the folder is
  // read again.
  return listings_.at(folder).temporaries;
}

}  // namespace qav
