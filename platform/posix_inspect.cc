// The look-ups of PosixHost that open nothing: where a name prefix lies,
// and what opening a file for writing would meet.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "platform/posix_host.h"

namespace qav {
namespace {

bool IsMissing(int error_number) {
  return error_number == ENOENT || error_number == ENOTDIR;
}

// The status of `path` ("" the current folder); false when it is missing.
// Any other refusal is a failure of `operation`.
bool StatusOf(const std::string& path, HostOperation operation,
              struct stat& info) {
  if (::stat(path.empty() ? "." : path.c_str(), &info) == 0) return true;
  if (IsMissing(errno)) return false;
  RaiseHostFailure(operation, errno);
}

bool IsFolder(const std::string& path, HostOperation operation) {
  struct stat info;
  return StatusOf(path, operation, info) && S_ISDIR(info.st_mode);
}

// The folder part of `path`, up to and with its last slash; "" for none.
std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// `folder` without its closing slash, except for the root.
std::string WithoutClosingSlash(const std::string& folder) {
  if (folder.size() > 1 && folder.back() == '/') {
    return folder.substr(0, folder.size() - 1);
  }
  return folder;
}

// 0 when the effective user may do `mode` on `path`, else the refusal.
int AccessRefusal(const std::string& path, int mode) {
  if (::faccessat(AT_FDCWD, path.empty() ? "." : path.c_str(), mode,
                  AT_EACCESS) == 0) {
    return 0;
  }
  return errno;
}

bool StartsWithDrive(std::string_view name) {
  const char c = name.empty() ? '\0' : name[0];
  return name.size() >= 2 && name[1] == ':' &&
         ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

WritingPlace InspectMissing(const std::string& path) {
  const std::string folder = WithoutClosingSlash(FolderPart(path));
  if (!IsFolder(folder, HostOperation::kOpenForWriting)) {
    return {WritingOutlook::kMissingFolder,
            FailureFor(HostOperation::kOpenForWriting, ENOTDIR)};
  }
  if (const int refusal = AccessRefusal(folder, W_OK | X_OK)) {
    return {WritingOutlook::kRefusingFolder,
            FailureFor(HostOperation::kCreate, refusal)};
  }
  return {WritingOutlook::kNewFile, FailureNumber::kFileNotFound};
}

}  // namespace

PrefixPlace PosixHost::InspectPrefix(std::string_view prefix) {
  if (StartsWithDrive(prefix) && !drives_(prefix[0])) {
    return {.drive_mapped = false, .folder = "", .folder_exists = false};
  }
  // A name that follows the prefix, so that only the folder part is looked
  // up, as it is for every listing and header name.
  const std::string folder =
      FolderPart(HostPathFor(std::string(prefix) + "D", drives_));
  if (folder.empty()) {
    return {.drive_mapped = true, .folder = "", .folder_exists = true};
  }
  const std::string matched = MatchExistingCase(WithoutClosingSlash(folder),
                                                HostOperation::kOpenForReading);
  return {.drive_mapped = true,
          .folder = matched == "/" ? matched : matched + "/",
          .folder_exists = IsFolder(matched, HostOperation::kOpenForReading)};
}

WritingPlace PosixHost::InspectWriting(std::string_view name) {
  const std::string path = MatchExistingCase(HostPathFor(name, drives_),
                                             HostOperation::kOpenForWriting);
  struct stat info;
  if (!StatusOf(path, HostOperation::kOpenForWriting, info)) {
    return InspectMissing(path);
  }
  if (S_ISDIR(info.st_mode)) {
    return {WritingOutlook::kFolder,
            FailureFor(HostOperation::kOpenForWriting, EISDIR)};
  }
  if (const int refusal = AccessRefusal(path, W_OK)) {
    return {WritingOutlook::kReadOnlyFile,
            FailureFor(HostOperation::kOpenForWriting, refusal)};
  }
  return {WritingOutlook::kExistingFile, FailureNumber::kFileNotFound};
}

}  // namespace qav
