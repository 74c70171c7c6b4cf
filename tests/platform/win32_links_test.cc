// SPDX-License-Identifier: MIT
// The Windows host's rule for links (platform/win32_links.cc): whose link
// is followed.
#include "platform/win32_links.h"

#include <gtest/gtest.h>
#include <windows.h>
// Windows headers after windows.h.
#include <sddl.h>

namespace qav {
namespace {

// A security identifier from its text, freed with its holder; null for
// no text.
class SidFromText final {
 public:
  explicit SidFromText(const char* text) {
    if (text != nullptr) {
      EXPECT_NE(::ConvertStringSidToSidA(text, &sid_), 0);
    }
  }
  ~SidFromText() { ::LocalFree(sid_); }
  SidFromText(const SidFromText&) = delete;
  SidFromText& operator=(const SidFromText&) = delete;
  void* get() const { return sid_; }

 private:
  PSID sid_ = nullptr;
};

// The owner rule of a link on its own: Wine gives no link an owner of its
// own, so a followed link's owner cannot be arranged there.
TEST(Win32LinkRuleTest, ALinkIsFollowedForTheRunnerAnAdministratorOrItsOwner) {
  constexpr const char* kRunner = "S-1-5-21-1-2-3-1000";
  constexpr const char* kOther = "S-1-5-21-1-2-3-1001";
  const struct {
    const char* what;
    const char* owner;
    const char* runner;
    const char* target_owner;
    bool followed;
  } kCases[] = {
      {"the runner's", kRunner, kRunner, nullptr, true},
      {"another user's", kOther, kRunner, nullptr, false},
      {"another user's, to a file of theirs", kOther, kRunner, kOther, true},
      {"another user's, to the runner's file", kOther, kRunner, kRunner, false},
      {"the Administrators group's", "S-1-5-32-544", kRunner, kOther, true},
      {"the system's", "S-1-5-18", kRunner, nullptr, true},
      {"the Users group's", "S-1-5-32-545", kRunner, kRunner, false},
      {"everyone's", "S-1-1-0", kRunner, nullptr, false},
      {"another user's, the runner unknown", kOther, nullptr, nullptr, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const SidFromText owner(c.owner);
    const SidFromText runner(c.runner);
    const SidFromText target_owner(c.target_owner);
    EXPECT_EQ(MayFollowLink(owner.get(), runner.get(), target_owner.get()),
              c.followed);
  }
}

}  // namespace
}  // namespace qav
