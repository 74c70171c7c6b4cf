// The rules of replacing a file whole that need no file system: the
// temporary name, which leftovers belong to a file, and which old files
// must be written in place.
#include "platform/whole_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "platform/folder_names.h"

namespace qav {
namespace {

TEST(WholeReplacementTest, TemporaryNameIsHiddenBesideTheFileAndCarriesThePid) {
  EXPECT_EQ(TemporaryPathFor("DIR1.HED", 42), ".DIR1.HED.qav40-42");
  EXPECT_EQ(TemporaryPathFor("/srv/lists/Dir1.hed", 7),
            "/srv/lists/.Dir1.hed.qav40-7");
  EXPECT_EQ(TemporaryPathFor("/DIR1.HED", 7), "/.DIR1.HED.qav40-7");
  EXPECT_EQ(
      LeftoverProcess(SplitHostPath(TemporaryPathFor("a/DIR1.HED", 9)).name,
                      "DIR1.HED"),
      9);
}

TEST(WholeReplacementTest, OnlyTheFilesOwnTemporaryNamesAreLeftovers) {
  struct Case {
    const char* entry;
    std::optional<pid_t> pid;
  };
  // clang-format off
  const Case cases[] = {
      {".DIR1.HED.qav40-1234",  1234},
      {".dir1.hed.qav40-1234",  1234},          // names are case-blind
      {".DIR1.HED.qav40-",      std::nullopt},  // no pid
      {".DIR1.HED.qav40-12x",   std::nullopt},
      {".DIR1.HED.qav40-0",     std::nullopt},
      {".DIR1.HED.qav40-012",   std::nullopt},
      {".DIR1.HED.qav40--5",    std::nullopt},
      {".DIR1.HED.qav40-2147483647", 2147483647},    // the largest pid
      {".DIR1.HED.qav40-2147483648", std::nullopt},  // no process has it
      {".DIR1.HED.qav40-99999999999999999999", std::nullopt},
      {".DIR11.HED.qav40-12",   std::nullopt},  // another header's
      {".DIR1.HE.qav40-12",     std::nullopt},
      {"DIR1.HED.qav40-12",     std::nullopt},  // not hidden: not ours
      {".DIR1.HED.other-12",    std::nullopt},
      {".DIR1.HED",             std::nullopt},
      {"",                      std::nullopt},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(LeftoverProcess(c.entry, "DIR1.HED"), c.pid);
  }
}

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
