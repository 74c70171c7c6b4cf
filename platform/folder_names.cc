#include "platform/folder_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "failure/failure.h"
#include "platform/host_names.h"
#include "platform/posix_calls.h"
#include "platform/whole_replacement.h"

namespace qav {
namespace {

// FNV-1a over the case-folded bytes.
std::size_t FoldedHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(AsciiUpper(c));
    hash *= 1099511628211ull;
  }
  return static_cast<std::size_t>(hash);
}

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

FolderAndName SplitHostPath(const std::string& path) {
  const std::size_t name_at = LastComponentStart(std::string_view(path));
  if (name_at == 0) return {"", path};
  return {name_at == 1 ? "/" : path.substr(0, name_at - 1),
          path.substr(name_at)};
}

std::string JoinHostPath(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path = folder;
  if (folder != "/") path += '/';
  path += name;
  return path;
}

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
  return known->second;
}

std::string FolderNames::MatchComponents(const std::string& folder,
                                         HostOperation operation,
                                         std::size_t literal) {
  if (folder.empty() || rules_ == NameRules::kAsGiven ||
      Exists(folder, operation)) {
    return folder;
  }
  std::size_t start = literal > 0 ? std::min(literal, folder.size())
                                  : (folder[0] == '/' ? 1 : 0);
  std::string matched = folder.substr(0, start);
  if (literal > 0 && start < folder.size() && folder[start] == '/') {
    matched += '/';
    ++start;
  }
  while (start < folder.size()) {
    const std::size_t stop = std::min(folder.find('/', start), folder.size());
    const std::string component = folder.substr(start, stop - start);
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

std::string_view FolderNames::Listing::NameAt(std::uint32_t slot_value) const {
  return std::string_view(names.data() + slot_value - 1);
}

std::size_t FolderNames::Listing::SlotOf(std::string_view name) const {
  const std::size_t mask = slots.size() - 1;
  std::size_t slot = FoldedHash(name) & mask;
  while (slots[slot] != 0 && !SameIgnoringCase(NameAt(slots[slot]), name)) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

void FolderNames::Listing::Grow() {
  std::vector<std::uint32_t> old = std::exchange(
      slots,
      std::vector<std::uint32_t>(std::max<std::size_t>(64, slots.size() * 2)));
  for (std::uint32_t value : old) {
    if (value != 0) slots[SlotOf(NameAt(value))] = value;
  }
}

void FolderNames::Insert(Listing& listing, std::string_view name) {
  // Offsets are 32 bits: names of more than 4 GiB in one folder do not fit.
  if (listing.names.size() + name.size() + 2 > UINT32_MAX) {
    RaiseFailure(FailureNumber::kOutOfMemory,
                 "the names of one folder take more than 4 GiB");
  }
  if ((listing.used + 1) * 2 > listing.slots.size()) listing.Grow();
  const std::size_t slot = listing.SlotOf(name);
  std::uint32_t& holder = listing.slots[slot];
  if (holder != 0) {
    // Of several names equal ignoring case the first in byte order is
    // taken, so the choice does not depend on the order the folder lists
    // them in.
    const std::string_view held = listing.NameAt(holder);
    if (name >= held) {
      listing.others.insert(std::string(name));
      return;
    }
    listing.others.insert(std::string(held));
  } else {
    ++listing.used;
  }
  holder = static_cast<std::uint32_t>(listing.names.size() + 1);
  listing.names.append(name);
  listing.names.push_back('\0');
}

bool FolderNames::ReadListing(const std::string& folder, Listing& listing,
                              int& error_number) {
  const std::string where = folder.empty() ? "." : folder;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(where.c_str()), ::closedir);
  if (!dir) {
    error_number = errno;
    return IsMissing(error_number);
  }
  listing.is_folder = true;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    Insert(listing, name);
    if (name[0] == '.' && name.find(kTemporaryMark) != std::string_view::npos) {
      listing.temporaries.emplace_back(name);
    }
  }
  error_number = errno;
  return error_number == 0;
}

void FolderNames::Read(const std::string& folder, HostOperation operation) {
  Listing listing;
  int error_number = 0;
  if (!ReadListing(folder, listing, error_number)) {
    RaiseHostFailure(operation, error_number);
  }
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
  return listings_.at(folder);
}

std::optional<std::string> FolderNames::Find(const std::string& folder,
                                             std::string_view name) const {
  const Listing& listing = At(folder);
  if (listing.slots.empty()) return std::nullopt;
  const std::uint32_t holder = listing.slots[listing.SlotOf(name)];
  if (holder == 0) return std::nullopt;
  const std::string_view held = listing.NameAt(holder);
  if (held != name && listing.others.contains(std::string(name))) {
    return std::string(name);
  }
  if (held != name && rules_ == NameRules::kAsGiven) return std::nullopt;
  return std::string(held);
}

bool FolderNames::IsFolder(const std::string& folder) const {
  return At(folder).is_folder;
}

void FolderNames::Add(const std::string& folder, const std::string& name) {
  auto listing = listings_.find(folder);
  if (listing != listings_.end()) Insert(listing->second, name);
}

std::vector<std::string>& FolderNames::TemporaryNames(
    const std::string& folder) {
  return listings_.at(folder).temporaries;
}

}  // namespace qav
