// SPDX-License-Identifier: MIT
#include "platform/reparse_links.h"

#include <optional>
#include <string>

namespace qav {
namespace {

// A handle of `calls` closed with its holder.
class Looked final {
 public:
  Looked(LinkLookCalls& calls, void* handle) : calls_(calls), handle_(handle) {}
  Looked(const Looked&) = delete;
  Looked& operator=(const Looked&) = delete;
  ~Looked() {
    if (handle_ != nullptr) calls_.Close(handle_);
  }
  void* get() const { return handle_; }
  bool valid() const { return handle_ != nullptr; }

 private:
  LinkLookCalls& calls_;
  void* handle_;
};

// A link whose owner the host does not give is not followed.
LinkCheck UnknownOwner() {
  return {LinkVerdict::kRefused,
          "symbolic link not followed: the host does not give its owner"};
}

// The name itself, not what a reparse point leads to.
constexpr std::uint32_t kOwnLink =
    kFileFlagBackupSemantics | kFileFlagOpenReparsePoint;
// What the name leads to.
constexpr std::uint32_t kItsTarget = kFileFlagBackupSemantics;

}  // namespace

bool MayFollowLinkOf(const Sid& owner, const std::optional<Sid>& runner,
                     const std::optional<Sid>& target_owner, bool privileged) {
  return owner == runner || privileged || owner == target_owner;
}

LinkCheck CheckLinkWith(LinkLookCalls& calls, const std::wstring& path) {
  const Looked own(calls, calls.OpenToLook(path, kOwnLink));
  if (!own.valid()) {
    // A link that may not be looked at is not followed either.
    const std::optional<std::uint32_t> attributes = calls.AttributesOf(path);
    return attributes && (*attributes & kFileAttributeReparsePoint) != 0
               ? UnknownOwner()
               : LinkCheck{};
  }
  const std::optional<AttributeTag> tag = calls.AttributeTagOf(own.get());
  if (!tag || (tag->attributes & kFileAttributeReparsePoint) == 0) {
    return calls.LeadsElsewhere(path, own.get()) ? UnknownOwner() : LinkCheck{};
  }
  // A reparse point that names no other file is the file itself, written
  // in place.
  if ((tag->reparse_tag & kReparseTagNameSurrogate) == 0) {
    return {LinkVerdict::kFollowed, ""};
  }
  const std::optional<Sid> owner = calls.OwnerOf(own.get());
  if (!owner) return UnknownOwner();
  const Looked target(calls, calls.OpenToLook(path, kItsTarget));
  const std::optional<Sid> target_owner =
      target.valid() ? calls.OwnerOf(target.get()) : std::nullopt;
  if (MayFollowLinkOf(*owner, calls.Runner(), target_owner,
                      calls.IsAdministratorOrSystem(*owner))) {
    return {LinkVerdict::kFollowed, ""};
  }
  return {LinkVerdict::kRefused,
          "symbolic link not followed: it is owned by " + calls.TextOf(*owner) +
              ", who is neither the user the run runs as nor an "
              "administrator nor the owner of its target"};
}

}  // namespace qav
