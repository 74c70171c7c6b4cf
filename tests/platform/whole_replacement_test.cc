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
  const OldFile plain{S_IFREG | 0644, 1, 1000, 100, false};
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
      {"extended attributes",       with([](OldFile& f) { f.extended_attributes = true; }), me, Rewrite::kInPlace},
      {"another user's",            with([](OldFile& f) { f.owner = 1001; }),     me,        Rewrite::kInPlace},
      {"another group's",           with([](OldFile& f) { f.group = 101; }),      me,        Rewrite::kReplaceWithOwner},
      {"another user's, as root",   with([](OldFile& f) { f.owner = 1001; }),     RunAs{0, 0}, Rewrite::kReplaceWithOwner},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RewriteFor(c.old, c.run_as), c.rewrite);
  }
}

TEST(WholeReplacementTest, ModeIsSetOnlyWhereTheUmaskOrSpecialBitsNeedIt) {
  EXPECT_FALSE(NeedsModeSet(0644, 022));
  EXPECT_FALSE(NeedsModeSet(0444, 022));
  EXPECT_TRUE(NeedsModeSet(0666, 022));
  EXPECT_FALSE(NeedsModeSet(0640, 027));
  EXPECT_TRUE(NeedsModeSet(0664, 027));
  EXPECT_TRUE(NeedsModeSet(04644, 0));
}

}  // namespace
}  // namespace qav
