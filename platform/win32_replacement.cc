// The whole replacement of files by Win32Host: a file is written to a new
// hidden file in its own folder, which is put in place of the old one at
// its close; what may not be replaced is opened in place (win32_files.cc).
#include <windows.h>

#include <optional>
#include <string>

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "platform/temporary_names.h"
#include "platform/win32_host.h"

namespace qav {
namespace {

// Refusals of the temporary name that the file's own name need not meet:
// the folder takes no new file from us, or the longer name is too long.
bool RefusesTemporaryName(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_FILENAME_EXCED_RANGE ||
         error == ERROR_INVALID_NAME || error == ERROR_FILE_EXISTS;
}

// What a program holding the old file open (without delete sharing) gives
// a replacement while it holds it.
bool HeldByAnother(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED ||
         error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}

// Whether the existing file at `path` can be replaced by a new one without
// changing what a user set up on it: a plain file on a disk with one name
// and no reparse point, that may be written. A file that cannot be looked
// at so is written in place, which reports its refusal.
bool IsReplaceable(const std::wstring& path, DWORD attributes) {
  if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) !=
      0) {
    return false;
  }
  HANDLE handle =
      ::CreateFileW(path.c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool replaceable = ::GetFileType(handle) == FILE_TYPE_DISK &&
                           ::GetFileInformationByHandle(handle, &info) != 0 &&
                           info.nNumberOfLinks <= 1;
  ::CloseHandle(handle);
  return replaceable;
}

// Whether process `process` still runs; one that cannot be asked runs.
bool IsRunning(std::uint32_t process) {
  HANDLE handle = ::OpenProcess(SYNCHRONIZE, FALSE, process);
  if (handle == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  const bool running = ::WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
  ::CloseHandle(handle);
  return running;
}

std::wstring LastComponent(const std::wstring& path) {
  return path.substr(FolderOf(path).size());
}

// `path` of an existing file with its last part as the folder holds it, so
// that the file put in its place keeps the name's case as it was.
std::wstring DiskNameOf(const std::wstring& path) {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return path;
  ::FindClose(search);
  return FolderOf(path) + found.cFileName;
}

// Whether another program holds the old file at `path` open without
// sharing its deletion, which a replacement needs: ERROR_SUCCESS when it
// can be replaced now, else the refusal. Asked before each try, since a
// refused replacement may leave a backup file of its own behind.
DWORD RefusalToReplace(const std::wstring& path) {
  HANDLE handle =
      ::CreateFileW(path.c_str(), DELETE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
  }
  ::CloseHandle(handle);
  return ERROR_SUCCESS;
}

}  // namespace

HostFile Win32Host::OpenForWriting(std::string_view name) {
  std::wstring path = PathOf(name);
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  bool new_name = false;
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    // A missing folder is "path not found".
    if (error != ERROR_FILE_NOT_FOUND) {
      RaiseHostFailure(HostOperation::kOpenForWriting, static_cast<int>(error));
    }
    new_name = true;
  } else if ((attributes &
              (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    // Refused as the open refuses it, whoever runs (a file system that
    // lets the superuser write it, as under Wine, too).
    RaiseHostFailure(HostOperation::kOpenForWriting, ERROR_ACCESS_DENIED);
  } else if (const LinkCheck link = CheckLink(path);
             link.verdict == LinkVerdict::kRefused) {
    RaiseFailure(
        FailureFor(HostOperation::kOpenForWriting, ERROR_ACCESS_DENIED),
        HostError{ERROR_ACCESS_DENIED, link.reason});
  } else if (link.verdict == LinkVerdict::kFollowed ||
             !IsReplaceable(path, attributes)) {
    // A link is never replaced through: its target is written in place.
    return OpenInPlace(path);
  } else {
    path = DiskNameOf(path);
  }
  SweepLeftovers(path);
  DWORD refusal = ERROR_SUCCESS;
  const HostFile file = CreateTemporary(path, new_name, refusal);
  if (file >= 0) return file;
  // A name the folder does not take in the temporary form is opened as it
  // is, which refuses it for the reason the folder gives.
  if (RefusesTemporaryName(refusal)) return OpenInPlace(path);
  RaiseHostFailure(HostOperation::kCreate, static_cast<int>(refusal));
}

HostFile Win32Host::CreateTemporary(const std::wstring& path, bool new_name,
                                    unsigned long& error) {
  const std::wstring temporary =
      TemporaryNameFor(std::wstring_view(path), process_);
  // Not shared for deleting while this run writes it, so that the sweep of
  // another run leaves it alone.
  const auto create = [&temporary] {
    return ::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE,
                         FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_HIDDEN, nullptr);
  };
  HANDLE handle = create();
  // Only a run of this process id, which has ended, can have left it.
  if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS &&
      ::DeleteFileW(temporary.c_str()) != 0) {
    handle = create();
  }
  if (handle == INVALID_HANDLE_VALUE) {
    error = ::GetLastError();
    return -1;
  }
  OpenFile file;
  file.handle = handle;
  file.cut = false;  // new and empty
  file.replacing = true;
  file.new_name = new_name;
  file.temporary = temporary;
  file.target = path;
  return Add(std::move(file));
}

void Win32Host::SweepLeftovers(const std::wstring& path) {
  const std::wstring folder = FolderOf(path);
  const std::wstring name = LastComponent(path);
  const std::wstring pattern =
      TemporaryNamePrefix(std::wstring_view(path)) + L'*';
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  // Housekeeping: a folder that cannot be listed keeps its leftovers.
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::optional<std::uint32_t> process = LeftoverProcessOf(
        std::wstring_view(found.cFileName), std::wstring_view(name));
    if (!process || *process == process_ || IsRunning(*process)) continue;
    // A live run holds its file without delete sharing, and a leftover
    // that cannot be deleted stays for a later run.
    ::DeleteFileW((folder + found.cFileName).c_str());
  } while (::FindNextFileW(search, &found) != 0);
  ::FindClose(search);
}

void Win32Host::PutInPlace(OpenFile& file) {
  if (file.spoiled) {
    ::CloseHandle(file.handle);
    ::DeleteFileW(file.temporary.c_str());
    return;
  }
  // Hidden only while it is written: the file put in place is plain.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  ::SetFileInformationByHandle(file.handle, FileBasicInfo, &basic,
                               sizeof basic);
  if (::CloseHandle(file.handle) == 0) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(file.temporary.c_str());
    RaiseHostFailure(HostOperation::kReadStoreOrClose, static_cast<int>(error));
  }
  // The one step that puts the new file in place of the old: ReplaceFileW
  // keeps the old file's security, streams and attributes. While another
  // program holds the old file open it is tried again for a moment.
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0;; ++attempt) {
    error = file.new_name ? ERROR_SUCCESS : RefusalToReplace(file.target);
    const bool put =
        error == ERROR_SUCCESS &&
        (file.new_name
             ? ::MoveFileExW(file.temporary.c_str(), file.target.c_str(),
                             MOVEFILE_REPLACE_EXISTING) != 0
             : ::ReplaceFileW(file.target.c_str(), file.temporary.c_str(),
                              nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                              nullptr) != 0);
    if (put) return;
    if (error == ERROR_SUCCESS) error = ::GetLastError();
    // The old file gone meanwhile: the new one takes its name.
    if (!file.new_name && error == ERROR_FILE_NOT_FOUND) {
      file.new_name = true;
      continue;
    }
    if (!HeldByAnother(error) || attempt == kReplaceRetries) break;
    ::Sleep(kReplaceRetryMilliseconds);
  }
  ::DeleteFileW(file.temporary.c_str());
  RaiseRefusedReplacement(static_cast<int>(error));
}

}  // namespace qav
