// SPDX-License-Identifier: MIT
// The link rule of a Windows host against a double of the calls it makes:
// a folder of names, each a file or a reparse point with its owner, that
// answers each call as the host does, by what it is asked. A link is
// opened as itself only when the open asks for the reparse point; else the
// open reaches what it names.
#include "platform/reparse_links.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qav {
namespace {

const Sid kRunner = {1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 0xE8, 3};
const Sid kOther = {1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 0xE9, 3};
const Sid kAdministrators = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2};

constexpr std::uint32_t kSymbolicLinkTag = 0xA000000C;
constexpr std::uint32_t kCloudFileTag = 0x9000001A;

// One name in the double's folder.
struct Entry {
  std::optional<Sid> owner;       // nothing: the host gives none
  std::uint32_t reparse_tag = 0;  // 0: a plain file
  std::wstring target;            // what a link names, "" for nothing there
  bool refuses_open = false;      // the open of the name itself is refused
  bool shown_elsewhere = false;   // a link the host shows only by its target
};

Entry File(std::optional<Sid> owner) {
  return {std::move(owner), 0, L"", false, false};
}

// A symbolic link to "T".
Entry LinkToT(std::optional<Sid> owner) {
  return {std::move(owner), kSymbolicLinkTag, L"T", false, false};
}

Entry Unopenable(Entry entry) {
  entry.refuses_open = true;
  return entry;
}

class LinkCallsDouble final : public LinkLookCalls {
 public:
  std::map<std::wstring, Entry> entries;
  std::vector<std::wstring> asked;  // each open: path and "own" or "target"
  int open_handles = 0;

  void* OpenToLook(const std::wstring& path, std::uint32_t flags) override {
    const bool own = (flags & kFileFlagOpenReparsePoint) != 0;
    asked.push_back(path + (own ? L" own" : L" target"));
    auto found = entries.find(path);
    if (found == entries.end() || (own && found->second.refuses_open)) {
      return nullptr;
    }
    // Without the flag, a reparse point that names a file opens that file.
    if (!own && (found->second.reparse_tag & kReparseTagNameSurrogate) != 0) {
      found = entries.find(found->second.target);
      if (found == entries.end()) return nullptr;
    }
    ++open_handles;
    handles_.push_back(found->first);
    return reinterpret_cast<void*>(handles_.size());
  }

  void Close(void* handle) override {
    ASSERT_NE(handle, nullptr);
    --open_handles;
  }

  std::optional<std::uint32_t> AttributesOf(const std::wstring& path) override {
    const auto found = entries.find(path);
    if (found == entries.end()) return std::nullopt;
    return found->second.reparse_tag != 0 ? kFileAttributeReparsePoint : 0x80;
  }

  std::optional<AttributeTag> AttributeTagOf(void* handle) override {
    const Entry& entry = Opened(handle);
    if (entry.reparse_tag == 0) return AttributeTag{0x80, 0};
    return AttributeTag{kFileAttributeReparsePoint, entry.reparse_tag};
  }

  bool LeadsElsewhere(const std::wstring& path, void* handle) override {
    return NameOf(handle) != path || Opened(handle).shown_elsewhere;
  }

  std::optional<Sid> OwnerOf(void* handle) override {
    return Opened(handle).owner;
  }
  std::optional<Sid> Runner() override { return kRunner; }
  bool IsAdministratorOrSystem(const Sid& sid) override {
    return sid == kAdministrators;
  }
  std::string TextOf(const Sid& sid) override {
    return sid == kOther ? "S-1-5-21-1001" : "S-1-5-other";
  }

 private:
  const std::wstring& NameOf(void* handle) const {
    return handles_.at(reinterpret_cast<std::size_t>(handle) - 1);
  }
  const Entry& Opened(void* handle) const { return entries.at(NameOf(handle)); }

  std::vector<std::wstring> handles_;
};

TEST(ReparseLinksTest, ALinkIsFollowedOnlyForItsRunnerAnAdministratorOrOwner) {
  const std::string kUnknown =
      "symbolic link not followed: the host does not give its owner";
  const std::string kOthers =
      "symbolic link not followed: it is owned by S-1-5-21-1001, who is "
      "neither the user the run runs as nor an administrator nor the owner "
      "of its target";
  using enum LinkVerdict;
  const struct {
    const char* what;
    Entry name;  // the header's name; its target, where it names one:
    std::optional<Entry> target;
    LinkVerdict verdict;
    std::string reason;
  } kCases[] = {
      {"a plain file", File(kRunner), std::nullopt, kNoLink, ""},
      {"another user's plain file", File(kOther), std::nullopt, kNoLink, ""},
      {"the runner's link to another user's file", LinkToT(kRunner),
       File(kOther), kFollowed, ""},
      {"another user's link to a file of theirs", LinkToT(kOther), File(kOther),
       kFollowed, ""},
      {"another user's link to the runner's file", LinkToT(kOther),
       File(kRunner), kRefused, kOthers},
      {"another user's link to nothing", LinkToT(kOther), std::nullopt,
       kRefused, kOthers},
      {"the Administrators' link to the runner's file",
       LinkToT(kAdministrators), File(kRunner), kFollowed, ""},
      {"a link whose owner the host does not give", LinkToT(std::nullopt),
       File(kOther), kRefused, kUnknown},
      {"a link that cannot be opened as itself", Unopenable(LinkToT(kRunner)),
       File(kRunner), kRefused, kUnknown},
      {"a plain file that cannot be opened", Unopenable(File(kRunner)),
       std::nullopt, kNoLink, ""},
      {"a file kept in the cloud",
       {kOther, kCloudFileTag, L"", false, false},
       std::nullopt,
       kFollowed,
       ""},
      {"a link the host shows only by its target",
       {kRunner, 0, L"", false, true},
       std::nullopt,
       kRefused,
       kUnknown},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    LinkCallsDouble calls;
    calls.entries[L"C:\\DIR1.HED"] = c.name;
    if (c.target) calls.entries[L"T"] = *c.target;
    const LinkCheck check = CheckLinkWith(calls, L"C:\\DIR1.HED");
    EXPECT_EQ(check.verdict, c.verdict);
    EXPECT_EQ(check.reason, c.reason);
    EXPECT_EQ(calls.open_handles, 0) << "every handle closed";
    // The name is looked at as itself before anything it may lead to.
    ASSERT_FALSE(calls.asked.empty());
    EXPECT_EQ(calls.asked.front(), L"C:\\DIR1.HED own");
  }
}

}  // namespace
}  // namespace qav
