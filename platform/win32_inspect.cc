// SPDX-License-Identifier: MIT
// The look-ups of Win32Host that open nothing: where a name prefix lies,
// and what opening a file for writing would meet.
#include <windows.h>

#include <string>
#include <utility>

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "platform/host_paths.h"
#include "platform/wide_text.h"
#include "platform/win32_host.h"
#include "platform/win32_links.h"
#include "platform/win32_names.h"
#include "platform/win32_text.h"

namespace qav {
namespace {

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The 8-bit form of `wide`.
std::string NarrowForm(std::wstring_view wide) {
  return NarrowFromWide(std::u16string(wide.begin(), wide.end()));
}

}  // namespace

PrefixPlace Win32Host::InspectPrefix(std::string_view prefix) {
  if (prefix.find_first_of(kHostFolderEnds) == std::string_view::npos) {
    return {.drive_mapped = true, .folder = "", .folder_exists = true};
  }
  // A name that follows the prefix, so that its folder is found as it is
  // for every listing and header name.
  const std::wstring folder = FolderOf(PathOf(std::string(prefix) + "D"));
  // A drive letter that no QAV40_DRIVE_<X> maps is the real drive.
  const bool hosts_drive = StartsWithDriveLetter(prefix) &&
                           (TakesNamesAsGiven(rules_) || !drives_(prefix[0]));
  return {.drive_mapped = true,
          .hosts_drive = hosts_drive,
          .folder = CodePageFromWide(437, folder),
          .folder_exists = IsFolder(folder)};
}

Win32Host::WritingLookUp Win32Host::LookUpWriting(const std::wstring& path) {
  constexpr HostOperation kOperation = HostOperation::kOpenForWriting;
  WritingLookUp found;
  found.attributes = ::GetFileAttributesW(path.c_str());
  if (found.attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return found;
    // A missing folder is "path not found".
    if (error != ERROR_PATH_NOT_FOUND) {
      RaiseHostFailure(kOperation, static_cast<int>(error));
    }
    found.place = RefusedPlace(WritingOutlook::kMissingFolder, kOperation,
                               static_cast<int>(error));
    return found;
  }
  // Refused as the open refuses them, whoever runs (a file system that lets
  // the superuser write them, as under Wine, too).
  if ((found.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    found.place =
        RefusedPlace(WritingOutlook::kFolder, kOperation, ERROR_ACCESS_DENIED);
    return found;
  }
  if ((found.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    found.place = RefusedPlace(WritingOutlook::kReadOnlyFile, kOperation,
                               ERROR_ACCESS_DENIED);
    return found;
  }
  LinkCheck link = CheckLink(path);
  found.link = link.verdict;
  found.place = link.verdict == LinkVerdict::kRefused
                    ? WritingPlace(WritingOutlook::kForeignLink,
                                   FailureFor(kOperation, ERROR_ACCESS_DENIED),
                                   ERROR_ACCESS_DENIED, std::move(link.reason))
                    : WritingPlace(WritingOutlook::kExistingFile,
                                   FailureNumber::kFileNotFound);
  return found;
}

WritingPlace Win32Host::InspectWriting(std::string_view name) {
  return LookUpWriting(PathOf(name)).place;
}

std::string Win32Host::DiskPathOf(std::string_view name) {
  std::wstring path = PathOf(name);
  // The last part in its case on disk, where the file is there.
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(path.c_str(), &found);
  const std::size_t last = LastComponentStart(std::wstring_view(path));
  if (search != INVALID_HANDLE_VALUE) {
    ::FindClose(search);
    path = path.substr(0, last) + found.cFileName;
  }
  if (name.find_first_of(":\\/") == std::string_view::npos) {
    return NarrowForm(std::wstring_view(path).substr(last));
  }
  return NarrowForm(path);
}

}  // namespace qav
