// SPDX-License-Identifier: MIT
// The rules of replacing a file whole that need no file system: which old
// files must be written in place, and which attributes a new file carries.
#include "platform/posix_writing_rules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

namespace qav {
namespace {

TEST(WholeReplacementTest, WhatAUserSetUpOnTheOldFileKeepsItInPlace) {
  const RunAs me{1000, 100};
  const OldFile plain{S_IFREG | 0644, 1, 1000, 100, 0755, 1000};
  struct Case {
    const char* what;
    OldFile old;
    RunAs run_as;
    Rewrite rewrite;
  };
  auto with = [&](auto change) {
    OldFile old = plain;
    change(old);
    return old;
  };
  // clang-format off
  const Case cases[] = {
      {"a plain file of mine",      plain,                                        me,        Rewrite::kReplace},
      {"a read-only one",           with([](OldFile& f) { f.mode = S_IFREG | 0444; }), me,   Rewrite::kReplace},
      {"a link",                    with([](OldFile& f) { f.mode = S_IFLNK | 0777; }), me,   Rewrite::kInPlace},
      {"a device",                  with([](OldFile& f) { f.mode = S_IFCHR | 0666; }), me,   Rewrite::kInPlace},
      {"a pipe",                    with([](OldFile& f) { f.mode = S_IFIFO | 0666; }), me,   Rewrite::kInPlace},
      {"a folder",                  with([](OldFile& f) { f.mode = S_IFDIR | 0755; }), me,   Rewrite::kInPlace},
      {"two names",                 with([](OldFile& f) { f.links = 2; }),        me,        Rewrite::kInPlace},
      // Seen while another run renames its header over it.
      {"no name left",              with([](OldFile& f) { f.links = 0; }),        me,        Rewrite::kReplace},
      {"another user's",            with([](OldFile& f) { f.owner = 1001; }),     me,        Rewrite::kInPlace},
      {"another group's",           with([](OldFile& f) { f.group = 101; }),      me,        Rewrite::kReplace},
      {"another user's, as root",   with([](OldFile& f) { f.owner = 1001; }),     RunAs{0, 0}, Rewrite::kReplace},
      // A second name that another user may have made is never written
      // through.
      {"two names, others write",   with([](OldFile& f) { f.links = 2; f.folder_mode = 0775; }), me, Rewrite::kReplace},
      {"two names, another's, as root", with([](OldFile& f) { f.links = 2; f.owner = 0; f.folder_mode = 01777; }), RunAs{0, 0}, Rewrite::kReplace},
      {"two names, not mine",       with([](OldFile& f) { f.links = 2; f.owner = 1001; f.folder_mode = 01777; }), me, Rewrite::kInPlace},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RewriteFor(c.old, c.run_as), c.rewrite);
  }
}

// A plain file with a second name is written through it only where no one
// but the file's owner, or the user the run runs as, can have made it.
TEST(WholeReplacementTest, ASecondNameIsWrittenThroughOnlyWhereNoOtherMadeIt) {
  const RunAs root{0, 0};
  struct Case {
    const char* what;
    mode_t mode;
    nlink_t links;
    uid_t owner;
    mode_t folder_mode;
    uid_t folder_owner;
    bool in_place;
  };
  // clang-format off
  const Case cases[] = {
      // what                                mode             links owner folder  its owner in place
      {"one name in a shared folder",        S_IFREG | 0600,  1,    0,    01777,  1000,     true},
      {"the runner's folder",                S_IFREG | 0600,  2,    1000, 0755,   0,        true},
      {"the file owner's folder",            S_IFREG | 0600,  2,    1000, 0700,   1000,     true},
      {"another user's folder",              S_IFREG | 0600,  2,    0,    0755,   1000,     false},
      {"others may write",                   S_IFREG | 0600,  2,    0,    0777,   0,        false},
      {"sticky and open to all",             S_IFREG | 0600,  2,    0,    01777,  0,        false},
      {"the group may write",                S_IFREG | 0600,  2,    0,    0770,   0,        false},
      {"the group may write, setgid",        S_IFREG | 0600,  3,    0,    02770,  0,        false},
      {"not a plain file",                   S_IFCHR | 0600,  2,    0,    01777,  1000,     true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(
        MayWriteInPlace(
            {c.mode, c.links, c.owner, 0, c.folder_mode, c.folder_owner}, root),
        c.in_place);
  }
}

// A replacement carries the attributes that say who may read and write a
// file, where the new file did not get them anyway; any other that
// differs keeps the file in place.
TEST(WholeReplacementTest, OnlyAccessListsAndLabelsThatDifferAreCarried) {
  const std::string acl = "system.posix_acl_access";
  const std::string label = "security.selinux";
  using Changes = std::vector<AttributeChange>;
  struct Case {
    const char* what;
    Attributes old;
    Attributes made;
    std::optional<Changes> changes;
  };
  const Case cases[] = {
      {"none on either", {}, {}, Changes{}},
      {"the label every file there gets",
       {{label, "home_t"}},
       {{label, "home_t"}},
       Changes{}},
      {"another label",
       {{label, "shared_t"}},
       {{label, "home_t"}},
       Changes{{label, "shared_t"}}},
      {"a label the old file lacks",
       {},
       {{label, "home_t"}},
       Changes{{label, std::nullopt}}},
      {"an access list of the old file",
       {{acl, "old"}},
       {},
       Changes{{acl, "old"}}},
      {"a folder's default list, the old file none",
       {},
       {{acl, "default"}},
       Changes{{acl, std::nullopt}}},
      {"the list every file there gets",
       {{acl, "default"}},
       {{acl, "default"}},
       Changes{}},
      {"a user's own attribute", {{"user.note", "x"}}, {}, std::nullopt},
      {"one the new file got alone", {}, {{"trusted.x", "y"}}, std::nullopt},
      {"a user's attribute both have alike",
       {{"user.note", "x"}, {acl, "old"}},
       {{"user.note", "x"}},
       Changes{{acl, "old"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AttributeChanges(c.old, c.made), c.changes);
  }
}

}  // namespace
}  // namespace qav
