// SPDX-License-Identifier: MIT
// The link rule of Win32Host: an existing header whose name is a link is
// never replaced through (a replacement would move the link's target away
// and lose it), and it is followed, written in place, only when the link
// is owned by the user the run runs as, by an administrator or by the
// owner of its target. A user who may write in a shared folder cannot make
// a run of another user overwrite a file of their choice. The rule itself
// is reparse_links.h's; here the host answers the calls it makes.
#include "platform/win32_links.h"

#include <windows.h>
// Windows headers after windows.h.
#include <aclapi.h>
#include <sddl.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/reparse_links.h"
#include "platform/win32_names.h"

namespace qav {
namespace {

// A handle closed with its holder.
class Handle final {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

static_assert(kFileFlagBackupSemantics == FILE_FLAG_BACKUP_SEMANTICS);
static_assert(kFileFlagOpenReparsePoint == FILE_FLAG_OPEN_REPARSE_POINT);
static_assert(kFileAttributeReparsePoint == FILE_ATTRIBUTE_REPARSE_POINT);
static_assert(IsReparseTagNameSurrogate(kReparseTagNameSurrogate) != 0);

// Opens the folder `path` to look at it.
Handle OpenFolderToLook(const std::wstring& path) {
  return Handle(::CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                              kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

Sid CopyOf(PSID sid) {
  Sid copy(::GetLengthSid(sid));
  ::CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid);
  return copy;
}

// The link rule's calls, answered by the host.
class Win32LinkLookCalls final : public LinkLookCalls {
 public:
  void* OpenToLook(const std::wstring& path, std::uint32_t flags) override {
    HANDLE handle =
        ::CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                      kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
  }

  void Close(void* handle) override { ::CloseHandle(handle); }

  std::optional<std::uint32_t> AttributesOf(const std::wstring& path) override {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return attributes;
  }

  std::optional<AttributeTag> AttributeTagOf(void* handle) override {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag,
                                       sizeof tag) == 0) {
      return std::nullopt;
    }
    return AttributeTag{tag.FileAttributes, tag.ReparseTag};
  }

  // Asked of a file with one name, whose path the host gives as the name
  // it has in its folder.
  bool LeadsElsewhere(const std::wstring& path, void* file) override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(file, &info) == 0 ||
        info.nNumberOfLinks != 1) {
      return false;
    }
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return false;
    ::FindClose(search);
    const Handle folder = OpenFolderToLook(FolderOf(path));
    if (!folder.valid()) return false;
    std::wstring expected = FinalPathOf(folder.get());
    const std::wstring final_path = FinalPathOf(file);
    if (expected.empty() || final_path.empty()) return false;
    if (expected.back() != L'\\') expected += L'\\';
    return final_path != expected + found.cFileName;
  }

  std::optional<Sid> OwnerOf(void* handle) override {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                          &owner, nullptr, nullptr, nullptr,
                          &descriptor) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    std::optional<Sid> sid;
    if (owner != nullptr && ::IsValidSid(owner) != 0) sid = CopyOf(owner);
    ::LocalFree(descriptor);
    return sid;
  }

  std::optional<Sid> Runner() override {
    HANDLE token = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token) == 0) {
      return std::nullopt;
    }
    const Handle held(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || ::GetTokenInformation(token, TokenUser, buffer.data(),
                                           size, &size) == 0) {
      return std::nullopt;
    }
    return CopyOf(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
  }

  bool IsAdministratorOrSystem(const Sid& sid) override {
    PSID bytes = const_cast<unsigned char*>(sid.data());
    return ::IsWellKnownSid(bytes, WinBuiltinAdministratorsSid) != 0 ||
           ::IsWellKnownSid(bytes, WinLocalSystemSid) != 0;
  }

  std::string TextOf(const Sid& sid) override {
    LPSTR text = nullptr;
    if (::ConvertSidToStringSidA(const_cast<unsigned char*>(sid.data()),
                                 &text) == 0) {
      return "unknown";
    }
    std::string shown(text);
    ::LocalFree(text);
    return shown;
  }
};

std::optional<Sid> SidAt(void* sid) {
  if (sid == nullptr) return std::nullopt;
  return CopyOf(sid);
}

}  // namespace

std::wstring FinalPathOf(void* handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = ::GetFinalPathNameByHandleW(
        handle, path.data(), static_cast<DWORD>(path.size()),
        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size == 0) return L"";
    if (size < path.size()) {
      path.resize(size);
      return path;
    }
    path.resize(size);
  }
}

std::wstring FinalFolderPathOf(const std::wstring& folder) {
  const Handle handle = OpenFolderToLook(folder);
  return handle.valid() ? FinalPathOf(handle.get()) : L"";
}

bool MayFollowLink(void* owner, void* runner, void* target_owner) {
  Win32LinkLookCalls calls;
  const Sid owner_sid = CopyOf(owner);
  return MayFollowLinkOf(owner_sid, SidAt(runner), SidAt(target_owner),
                         calls.IsAdministratorOrSystem(owner_sid));
}

LinkCheck CheckLink(const std::wstring& path) {
  Win32LinkLookCalls calls;
  return CheckLinkWith(calls, path);
}

}  // namespace qav
