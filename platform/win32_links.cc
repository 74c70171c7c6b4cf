// SPDX-License-Identifier: MIT
// The link rule of Win32Host: an existing header whose name is a link is
// never replaced through (a replacement would move the link's target away
// and lose it), and it is followed, written in place, only when the link
// is owned by the user the run runs as, by an administrator or by the
// owner of its target. A user who may write in a shared folder cannot make
// a run of another user overwrite a file of their choice.
#include <windows.h>
// Windows headers after windows.h.
#include <aclapi.h>
#include <sddl.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win32_host.h"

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

using Sid = std::vector<BYTE>;

constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens `path` to look at it: the link itself with `own_link`, else what
// it leads to.
Handle OpenToLook(const std::wstring& path, bool own_link) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS |
                      (own_link ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  return Handle(::CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                              kShareAll, nullptr, OPEN_EXISTING, flags,
                              nullptr));
}

Sid CopyOf(PSID sid) {
  Sid copy(::GetLengthSid(sid));
  ::CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid);
  return copy;
}

// The owner of what `handle` holds open, or nothing.
std::optional<Sid> OwnerOf(HANDLE handle) {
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

// The user the run runs as, or nothing.
std::optional<Sid> RunnerSid() {
  HANDLE token = nullptr;
  if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token) == 0) {
    return std::nullopt;
  }
  const Handle held(token);
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size == 0 || ::GetTokenInformation(token, TokenUser, buffer.data(), size,
                                         &size) == 0) {
    return std::nullopt;
  }
  return CopyOf(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
}

std::string TextOf(Sid sid) {
  LPSTR text = nullptr;
  if (::ConvertSidToStringSidA(sid.data(), &text) == 0) return "unknown";
  std::string shown(text);
  ::LocalFree(text);
  return shown;
}

// The path the host gives for what `handle` holds open, or "".
std::wstring FinalPathOf(HANDLE handle) {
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

// Whether the name `path` leads to a file of another name or folder: a
// link that the host does not mark as one (a host that shows a Unix link
// only by where it leads). Asked of a file with one name, whose path the
// host gives as the name it has in its folder.
bool LeadsElsewhere(const std::wstring& path, HANDLE file) {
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
  const Handle folder = OpenToLook(FolderOf(path), false);
  if (!folder.valid()) return false;
  std::wstring expected = FinalPathOf(folder.get());
  const std::wstring final_path = FinalPathOf(file);
  if (expected.empty() || final_path.empty()) return false;
  if (expected.back() != L'\\') expected += L'\\';
  return final_path != expected + found.cFileName;
}

// A link whose owner the host does not give is not followed.
LinkCheck UnknownOwner() {
  return {LinkVerdict::kRefused,
          "symbolic link not followed: the host does not give its owner"};
}

PSID SidOf(std::optional<Sid>& sid) {
  return sid ? static_cast<PSID>(sid->data()) : nullptr;
}

}  // namespace

bool FollowsLinkOwnedBy(void* owner, void* runner, void* target_owner) {
  const auto same = [owner](void* other) {
    return other != nullptr && ::EqualSid(owner, other) != 0;
  };
  return same(runner) ||
         ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid) != 0 ||
         ::IsWellKnownSid(owner, WinLocalSystemSid) != 0 || same(target_owner);
}

LinkCheck CheckLink(const std::wstring& path) {
  const Handle own = OpenToLook(path, true);
  if (!own.valid()) {
    // A link that may not be looked at is not followed either.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
                   (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
               ? UnknownOwner()
               : LinkCheck{};
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  const bool reparse =
      ::GetFileInformationByHandleEx(own.get(), FileAttributeTagInfo, &tag,
                                     sizeof tag) != 0 &&
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (!reparse) {
    return LeadsElsewhere(path, own.get()) ? UnknownOwner() : LinkCheck{};
  }
  // A reparse point that names no other file (a file kept in the cloud, a
  // compressed one) is the file itself, written in place.
  if (!IsReparseTagNameSurrogate(tag.ReparseTag)) {
    return {LinkVerdict::kFollowed, ""};
  }
  std::optional<Sid> owner = OwnerOf(own.get());
  if (!owner) return UnknownOwner();
  std::optional<Sid> runner = RunnerSid();
  const Handle target = OpenToLook(path, false);
  std::optional<Sid> target_owner =
      target.valid() ? OwnerOf(target.get()) : std::nullopt;
  if (FollowsLinkOwnedBy(SidOf(owner), SidOf(runner), SidOf(target_owner))) {
    return {LinkVerdict::kFollowed, ""};
  }
  return {LinkVerdict::kRefused,
          "symbolic link not followed: it is owned by " + TextOf(*owner) +
              ", who is neither the user the run runs as nor an "
              "administrator nor the owner of its target"};
}

}  // namespace qav
