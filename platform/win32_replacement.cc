// SPDX-License-Identifier: MIT
// The files a Windows host replaces whole (`Win32Replacements`): a file is
// written to a new hidden file in its own folder, which is put in place of
// the old one at its close; what may not be replaced is opened in place by
// the host (win32_files.cc).
#include "platform/win32_replacement.h"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "platform/temporary_names.h"
#include "platform/win32_names.h"

namespace qav {
namespace {

// Refusals of the temporary name that the file's own name need not meet:
// the folder takes no new file from us, or the longer name is too long.
bool RefusesTemporaryName(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_FILENAME_EXCED_RANGE ||
         error == ERROR_INVALID_NAME;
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

std::optional<void*> Win32Replacements::ReplaceExisting(
    const std::wstring& path, unsigned long attributes) {
  if (!IsReplaceable(path, attributes)) return std::nullopt;
  return Create(DiskNameOf(path), false);
}

std::optional<void*> Win32Replacements::CreateNew(const std::wstring& path) {
  return Create(path, true);
}

std::optional<void*> Win32Replacements::Create(const std::wstring& path,
                                               bool new_name) {
  SweepLeftovers(path);
  // A name taken by what is no run's file (a folder, a link, a file a live
  // run holds) is passed over for the next; where every one is taken the
  // creation fails, so that names planted in a folder never choose how a
  // file is written.
  DWORD refusal = ERROR_FILE_EXISTS;
  for (int attempt = 0;
       attempt < kTemporaryNameTries && refusal == ERROR_FILE_EXISTS;
       ++attempt) {
    const std::wstring temporary =
        TemporaryNameFor(std::wstring_view(path), process_, attempt);
    void* const file = CreateTemporary(temporary, refusal);
    if (file != nullptr) {
      replacements_[file] = {temporary, path, new_name};
      return file;
    }
  }
  // A name the folder does not take in the temporary form is opened as it
  // is, which refuses it for the reason the folder gives.
  if (RefusesTemporaryName(refusal)) return std::nullopt;
  RaiseHostFailure(HostOperation::kCreate, static_cast<int>(refusal));
}

void* Win32Replacements::CreateTemporary(const std::wstring& temporary,
                                         unsigned long& error) {
  // Not shared for deleting while this run writes it, so that the sweep of
  // another run leaves it alone.
  const auto create = [&temporary] {
    return ::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE,
                         FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_HIDDEN, nullptr);
  };
  HANDLE handle = create();
  error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
  // Only a run of this process id, which has ended, can have left a plain
  // file of the name; a folder or a link of it is no run's, and stays.
  if (error == ERROR_FILE_EXISTS) {
    const DWORD kind = ::GetFileAttributesW(temporary.c_str());
    const bool plain =
        kind != INVALID_FILE_ATTRIBUTES &&
        (kind & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    if (plain && ::DeleteFileW(temporary.c_str()) != 0) {
      handle = create();
      error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
    }
  }
  if (handle == INVALID_HANDLE_VALUE) {
    // A folder of the name refuses the creation as access to it.
    if (error == ERROR_ALREADY_EXISTS ||
        (error == ERROR_ACCESS_DENIED &&
         ::GetFileAttributesW(temporary.c_str()) != INVALID_FILE_ATTRIBUTES)) {
      error = ERROR_FILE_EXISTS;
    }
    return nullptr;
  }
  return handle;
}

void Win32Replacements::SweepLeftovers(const std::wstring& path) {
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
    // Only a plain file can be a run's: a folder or a link of the form is
    // not looked at.
    if ((found.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      continue;
    }
    const std::optional<std::uint32_t> process = LeftoverProcessOf(
        std::wstring_view(found.cFileName), std::wstring_view(name));
    if (!process || *process == process_ || IsRunning(*process)) continue;
    // A live run holds its file without delete sharing, and a leftover
    // that cannot be deleted stays for a later run.
    ::DeleteFileW((folder + found.cFileName).c_str());
  } while (::FindNextFileW(search, &found) != 0);
  ::FindClose(search);
}

bool Win32Replacements::Holds(void* file) const {
  return replacements_.contains(file);
}

ReplacementRecord<std::wstring>* Win32Replacements::RecordOf(void* file) {
  const auto replacement = replacements_.find(file);
  return replacement == replacements_.end() ? nullptr : &replacement->second;
}

bool Win32Replacements::PutInPlace(void* file) {
  const auto found = replacements_.find(file);
  if (found == replacements_.end()) return false;
  ReplacementRecord<std::wstring> replacement = std::move(found->second);
  replacements_.erase(found);
  PutInPlace(file, replacement);
  return true;
}

void Win32Replacements::Release(void* file) noexcept {
  const auto found = replacements_.find(file);
  if (found != replacements_.end()) {
    ::DeleteFileW(found->second.temporary.c_str());
    replacements_.erase(found);
  }
}

void Win32Replacements::PutInPlace(
    void* file, ReplacementRecord<std::wstring>& replacement) {
  if (replacement.spoiled) {
    ::CloseHandle(file);
    ::DeleteFileW(replacement.temporary.c_str());
    return;
  }
  // Hidden only while it is written: the file put in place is plain.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
  if (::CloseHandle(file) == 0) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(replacement.temporary.c_str());
    RaiseHostFailure(HostOperation::kReadStoreOrClose, static_cast<int>(error));
  }
  // The one step that puts the new file in place of the old: ReplaceFileW
  // keeps the old file's security, streams and attributes. While another
  // program holds the old file open it is tried again for a moment.
  const std::wstring& temporary = replacement.temporary;
  const std::wstring& target = replacement.target;
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0;; ++attempt) {
    error = replacement.new_name ? ERROR_SUCCESS : RefusalToReplace(target);
    const bool put =
        error == ERROR_SUCCESS &&
        (replacement.new_name
             ? ::MoveFileExW(temporary.c_str(), target.c_str(),
                             MOVEFILE_REPLACE_EXISTING) != 0
             : ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                              nullptr) != 0);
    if (put) return;
    if (error == ERROR_SUCCESS) error = ::GetLastError();
    // The old file gone meanwhile: the new one takes its name.
    if (!replacement.new_name && error == ERROR_FILE_NOT_FOUND) {
      replacement.new_name = true;
      continue;
    }
    if (!HeldByAnother(error) || attempt == kReplaceRetries) break;
    ::Sleep(kReplaceRetryMilliseconds);
  }
  ::DeleteFileW(temporary.c_str());
  RaiseRefusedReplacement(static_cast<int>(error));
}

}  // namespace qav
