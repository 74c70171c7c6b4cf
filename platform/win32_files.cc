// SPDX-License-Identifier: MIT
// The file services of Win32Host: OpenForReading, OpenForWriting,
// ReadBlock, ReadBlockAt, CutToZeroLength, StoreBlock, Close and Release
// (CreateFileW, ReadFile, WriteFile, SetEndOfFile, CloseHandle). Every file
// is opened as a binary handle: no byte is translated, and a 1Ah byte is a
// byte.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "platform/replacement_record.h"
#include "platform/win32_host.h"
#include "platform/win32_links.h"
#include "platform/win32_names.h"

namespace qav {
namespace {

// What every open of the program's files lets other programs do meanwhile:
// read it, and rename or delete it (a second run replacing it whole).
constexpr DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_DELETE;

[[noreturn]] void RaiseLastError(HostOperation operation) {
  RaiseHostFailure(operation, static_cast<int>(::GetLastError()));
}

// What a file written in a folder swapped since it was held meets.
[[noreturn]] void RaiseFolderSwapped() {
  RaiseFailure(FailureFor(HostOperation::kOpenForWriting, ERROR_ACCESS_DENIED),
               HostError{ERROR_ACCESS_DENIED,
                         "the folder was replaced since its listing was "
                         "read, so nothing is written there"});
}

// One call's worth of a block: the calls take a 32-bit count.
DWORD ChunkOf(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, 0x7FFFFFFF));
}

}  // namespace

HostFile Win32Host::Add(OpenFile file) {
  const HostFile id = next_file_++;
  files_.emplace(id, file);
  return id;
}

Win32Host::OpenFile& Win32Host::At(HostFile file) { return files_.at(file); }

HostFile Win32Host::OpenForReading(std::string_view name) {
  const std::wstring path = PathOf(name);
  // A folder does not open as a file: refused as access to it.
  HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, kSharing, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    RaiseLastError(HostOperation::kOpenForReading);
  }
  // The listing's read takes its folder's identity for the run.
  if (rules_ == NameRules::kConfigured) HeldFolder(path);
  return Add({handle});
}

const std::wstring& Win32Host::HeldFolder(const std::wstring& path) {
  const std::wstring folder = FolderOf(path);
  auto held = held_folders_.find(folder);
  if (held == held_folders_.end()) {
    held = held_folders_.emplace(folder, FinalFolderPathOf(folder)).first;
  }
  return held->second;
}

bool Win32Host::InHeldFolder(void* handle, const std::wstring& path) {
  std::wstring expected = HeldFolder(path);
  const std::wstring found = FinalPathOf(handle);
  if (expected.empty() || found.empty()) return true;
  if (expected.back() != L'\\') expected += L'\\';
  const std::size_t name_at = found.rfind(L'\\') + 1;
  return name_at == expected.size() &&
         ::CompareStringOrdinal(found.data(), static_cast<int>(name_at),
                                expected.data(), static_cast<int>(name_at),
                                TRUE) == CSTR_EQUAL;
}

HostFile Win32Host::InHeldFolderOrRefused(HostFile file,
                                          const std::wstring& path) {
  if (InHeldFolder(At(file).handle, path)) return file;
  Release(file);
  RaiseFolderSwapped();
}

HostFile Win32Host::OpenInPlace(const std::wstring& path, bool through_link) {
  HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, kSharing, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    RaiseLastError(HostOperation::kOpenForWriting);
  }
  // A file just created is empty; only a file on a disk has a length.
  const bool created = ::GetLastError() != ERROR_ALREADY_EXISTS;
  const bool uncut = created || ::GetFileType(handle) != FILE_TYPE_DISK;
  const HostFile file = Add({handle, uncut});
  if (!through_link && !InHeldFolder(handle, path)) {
    Release(file);
    RaiseFolderSwapped();
  }
  replacements_.SweepLeftovers(path);
  return file;
}

HostFile Win32Host::OpenForWriting(std::string_view name) {
  const std::wstring path = PathOf(name);
  const WritingLookUp found = LookUpWriting(path);
  switch (found.place.outlook) {
    case WritingOutlook::kNewFile: {
      const std::optional<void*> created = replacements_.CreateNew(path);
      return created ? InHeldFolderOrRefused(Add({*created}), path)
                     : OpenInPlace(path);
    }
    case WritingOutlook::kExistingFile:
      break;
    default:
      RaiseRefusal(found.place);
  }
  // A link is never replaced through: its target is written in place.
  if (found.link == LinkVerdict::kFollowed) return OpenInPlace(path, true);
  const std::optional<void*> replacement =
      replacements_.ReplaceExisting(path, found.attributes);
  return replacement ? InHeldFolderOrRefused(Add({*replacement}), path)
                     : OpenInPlace(path);
}

std::size_t Win32Host::ReadBlock(HostFile file, char* buffer,
                                 std::size_t size) {
  DWORD got = 0;
  if (::ReadFile(At(file).handle, buffer, ChunkOf(size), &got, nullptr) == 0) {
    const DWORD error = ::GetLastError();
    // A pipe whose writer has gone is at its end.
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    RaiseHostFailure(HostOperation::kReadStoreOrClose, static_cast<int>(error));
  }
  return got;
}

std::size_t Win32Host::ReadBlockAt(HostFile file, std::uint64_t offset,
                                   char* buffer, std::size_t size) noexcept {
  const auto found = files_.find(file);
  if (found == files_.end()) return 0;
  HANDLE handle = found->second.handle;
  // A read at an offset moves the position of a handle opened for plain
  // reads: it is put back.
  LARGE_INTEGER position{};
  if (::SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT) ==
      0) {
    return 0;
  }
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (::ReadFile(handle, buffer, ChunkOf(size), &got, &at) == 0) got = 0;
  ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  return got;
}

void Win32Host::CutToZeroLength(HostFile file) {
  const OpenFile& open = At(file);
  if (open.uncut || replacements_.Holds(open.handle)) return;
  if (::SetFilePointerEx(open.handle, LARGE_INTEGER{}, nullptr, FILE_BEGIN) ==
          0 ||
      ::SetEndOfFile(open.handle) == 0) {
    RaiseLastError(HostOperation::kReadStoreOrClose);
  }
}

void Win32Host::StoreBlock(HostFile file, const char* data, std::size_t size) {
  HANDLE handle = At(file).handle;
  StoreSpoilingOnRefusal(replacements_.RecordOf(handle), [&] {
    while (size > 0) {
      DWORD put = 0;
      if (::WriteFile(handle, data, ChunkOf(size), &put, nullptr) == 0) {
        RaiseLastError(HostOperation::kReadStoreOrClose);
      }
      // A disk that takes no byte at all is full.
      if (put == 0) {
        RaiseHostFailure(HostOperation::kReadStoreOrClose, ERROR_DISK_FULL);
      }
      data += put;
      size -= put;
    }
  });
}

void Win32Host::Close(HostFile file) {
  const auto found = files_.find(file);
  if (found == files_.end()) return;
  HANDLE handle = found->second.handle;
  // Checked again just before it is put in place: a replacement that no
  // longer lies in its folder is removed, and the old file stays.
  if (const ReplacementRecord<std::wstring>* replacement =
          replacements_.RecordOf(handle);
      replacement != nullptr && !replacement->spoiled &&
      !InHeldFolder(handle, replacement->target)) {
    Release(file);
    RaiseFolderSwapped();
  }
  files_.erase(found);
  if (replacements_.PutInPlace(handle)) return;
  if (::CloseHandle(handle) == 0) {
    RaiseLastError(HostOperation::kReadStoreOrClose);
  }
}

void Win32Host::Release(HostFile file) noexcept {
  const auto found = files_.find(file);
  if (found == files_.end()) return;
  HANDLE handle = found->second.handle;
  files_.erase(found);
  ::CloseHandle(handle);
  replacements_.Release(handle);
}

}  // namespace qav
