// SPDX-License-Identifier: MIT
// The link rule of a Windows host, on the answers of the calls it makes
// (`LinkLookCalls`): an existing file's name that is a link is followed,
// written in place, only when the link is owned by the user the run runs
// as, by an administrator or by the owner of its target; one that cannot
// be looked at itself, or whose owner the host does not give, is refused.
// Win32Host answers the calls with the host's own (win32_links.cc); the
// rule needs no Windows header, so a double of the calls holds it on every
// machine.
#ifndef QAV_PLATFORM_REPARSE_LINKS_H_
#define QAV_PLATFORM_REPARSE_LINKS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qav {

// The values of the host's own flags and attributes that the rule uses.
inline constexpr std::uint32_t kFileFlagBackupSemantics = 0x02000000;
inline constexpr std::uint32_t kFileFlagOpenReparsePoint = 0x00200000;
inline constexpr std::uint32_t kFileAttributeReparsePoint = 0x00000400;
// The bit of a reparse tag that marks a point that names another file (a
// symbolic link, a junction), unlike one that keeps the file's own data
// elsewhere (a file kept in the cloud, a compressed one).
inline constexpr std::uint32_t kReparseTagNameSurrogate = 0x20000000;

// What the link rule says of an existing file's name.
enum class LinkVerdict {
  kNoLink,    // the name is the file's own
  kFollowed,  // a link (or another reparse point) written in place
  kRefused,   // a link not followed: `reason` says why
};

struct LinkCheck {
  LinkVerdict verdict = LinkVerdict::kNoLink;
  std::string reason;
};

// A security identifier, as its bytes.
using Sid = std::vector<unsigned char>;

// What GetFileInformationByHandleEx gives as FileAttributeTagInfo.
struct AttributeTag {
  std::uint32_t attributes = 0;
  std::uint32_t reparse_tag = 0;
};

// The calls the rule makes, each asked as the host's call is asked and
// answering as it answers. A handle is null where the open was refused.
class LinkLookCalls {
 public:
  virtual ~LinkLookCalls() = default;
  // CreateFileW(path, READ_CONTROL | FILE_READ_ATTRIBUTES, every sharing,
  // OPEN_EXISTING, `flags`): the handle, or null.
  virtual void* OpenToLook(const std::wstring& path, std::uint32_t flags) = 0;
  virtual void Close(void* handle) = 0;
  // GetFileAttributesW(path), which does not follow a link: nothing where
  // refused.
  virtual std::optional<std::uint32_t> AttributesOf(
      const std::wstring& path) = 0;
  // GetFileInformationByHandleEx(handle, FileAttributeTagInfo).
  virtual std::optional<AttributeTag> AttributeTagOf(void* handle) = 0;
  // Whether the name `path`, open as `handle` (no reparse point), leads to
  // a file of another name or folder: a link the host does not mark as
  // one (a host that shows a Unix link only by where it leads).
  virtual bool LeadsElsewhere(const std::wstring& path, void* handle) = 0;
  // The owner of what `handle` holds open (GetSecurityInfo), or nothing.
  virtual std::optional<Sid> OwnerOf(void* handle) = 0;
  // The user the run runs as (the process token's), or nothing.
  virtual std::optional<Sid> Runner() = 0;
  // Whether `sid` is the Administrators group or the system.
  virtual bool IsAdministratorOrSystem(const Sid& sid) = 0;
  // `sid` as text ("S-1-5-21-...").
  virtual std::string TextOf(const Sid& sid) = 0;
};

// Whether the existing file at `path` is reached through a link, and
// whether it may be followed, from the answers of `calls`. A name that
// cannot be looked at and is no reparse point is no link (opening it
// reports why).
LinkCheck CheckLinkWith(LinkLookCalls& calls, const std::wstring& path);

// The owner rule: a link owned by `owner` is followed when that is
// `runner`, the Administrators group or the system (`privileged`), or
// `target_owner`.
bool MayFollowLinkOf(const Sid& owner, const std::optional<Sid>& runner,
                     const std::optional<Sid>& target_owner, bool privileged);

}  // namespace qav

#endif  // QAV_PLATFORM_REPARSE_LINKS_H_
