// SPDX-License-Identifier: MIT
// The built qav40 --fix on real files: a fixed file keeps its mode, owner
// and group, a link is treated as a header's is, and a file it refuses, or
// may not read or write, is left as it was with the run's own words.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/posix_folder_snapshot.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_emulator.h"

namespace qav {
namespace {

const std::string kProgram = QAV40_PROGRAM;

// A listing saved by an editor of today: UTF-8 with its mark, LF line ends.
constexpr std::string_view kEditorListing =
    "\xEF\xBB\xBF"
    "% B\xC3\xBC"
    "cher\nONE.ZIP          100 01-02-93\n";
constexpr std::string_view kFixedListing =
    "% B\x81"
    "cher\r\nONE.ZIP          100 01-02-93\r\n";

struct stat StatusOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

TEST(FixProgramTest, AFixedFileKeepsItsModeOwnerAndGroup) {
  ScratchDir dir;
  dir.Write("DIR1", kEditorListing);
  ASSERT_EQ(::chmod((dir / "DIR1").c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((dir / "DIR1").c_str(), 1234, 5678), 0);
  }
  const struct stat before = StatusOf(dir / "DIR1");
  const ChildRun run = RunRedirected(kProgram, dir.path(), {"--fix", "DIR1"});
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_EQ(run.output,
            "DIR1: 2 line ends made CR LF, byte order mark dropped, 1 line "
            "converted from UTF-8; the bytes before kept in DIR1.orig\n");
  EXPECT_EQ(dir.Read("DIR1"), kFixedListing);
  EXPECT_EQ(dir.Read("DIR1.orig"), kEditorListing);
  const struct stat after = StatusOf(dir / "DIR1");
  // Replaced whole: a new file, given the old one's mode, owner and group.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  // The copy of the old bytes gives no more access than the file did.
  EXPECT_EQ(StatusOf(dir / "DIR1.orig").st_mode & 0777, 0640U);
  // No temporary name is left behind.
  EXPECT_EQ(SnapshotOf(dir.path()).size(), 2U);
}

TEST(FixProgramTest, LinksAreTreatedAsAHeadersAre) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "lists");
  dir.Write("lists/DIR1", kEditorListing);
  dir.Write("lists/DIR2", kEditorListing);
  // A symbolic link of the user's own is written through, in place; a file
  // of two names is written in place, so that both names keep it.
  std::filesystem::create_symlink("lists/DIR1", dir / "DIR1");
  std::filesystem::create_hard_link(dir / "lists/DIR2", dir / "DIR2");
  const ino_t linked = StatusOf(dir / "lists/DIR2").st_ino;
  const ChildRun run =
      RunRedirected(kProgram, dir.path(), {"--fix", "DIR1", "DIR2"});
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "DIR1"));
  EXPECT_EQ(dir.Read("lists/DIR1"), kFixedListing);
  EXPECT_EQ(dir.Read("DIR2"), kFixedListing);
  EXPECT_EQ(dir.Read("lists/DIR2"), kFixedListing);
  EXPECT_EQ(StatusOf(dir / "DIR2").st_ino, linked);
  EXPECT_EQ(dir.Read("DIR1.orig"), kEditorListing);
  EXPECT_EQ(dir.Read("DIR2.orig"), kEditorListing);
}

TEST(FixProgramTest, WhatItMayNotFixIsLeftAsItWasWithTheRunsWords) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  dir.Write("snow", "A\n\xE2\x98\x83\n");
  dir.Write("DIR1", kEditorListing);
  const FolderSnapshot before = WithoutAccessTimes(SnapshotOf(dir.path()));
  const ChildRun run = RunRedirected(
      kProgram, dir.path(),
      {"--fix", "folder", "fifo", "/dev/null", "missing", "snow"});
  EXPECT_EQ(run.exit_status, 53);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            "qav40: folder: Is a directory\n"
            "qav40: fifo: a FIFO that no process has open for writing: not "
            "waited for\n"
            "qav40: /dev/null: a character device, not a file: not read\n"
            "qav40: missing: No such file or directory\n"
            "qav40: snow: not fixed, left as it was: 1 character that code "
            "page 437 lacks and that has no plain likeness: line 2, column "
            "1: U+2603; write each as code page 437 has it, then fix the "
            "file again\n");
  EXPECT_EQ(WithoutAccessTimes(SnapshotOf(dir.path())), before);
  // A refusal alone gives its own status.
  const ChildRun refused =
      RunRedirected(kProgram, dir.path(), {"--fix", "snow", "DIR1"});
  EXPECT_EQ(refused.exit_status, 2);
  EXPECT_EQ(dir.Read("DIR1"), kFixedListing);
}

// Root may write any file: the program then runs as nobody, through
// setpriv, in a folder anyone may write in.
constexpr uid_t kNobody = 65534;

TEST(FixProgramTest, AReadOnlyFileIsRefusedBeforeAnythingIsWritten) {
  ScratchDir dir;
  dir.Write("DIR1", kEditorListing);
  ASSERT_EQ(::chmod((dir / "DIR1").c_str(), 0444), 0);
  std::vector<std::string> command = {kProgram, "--fix", "DIR1"};
  if (::geteuid() == 0) {
    // Under an emulator the program is not one setpriv can start.
    if (::access("/usr/bin/setpriv", X_OK) != 0 ||
        *kTestEmulatorWords[0] != '\0') {
      GTEST_SKIP() << "no way to run as another user";
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(::chown((dir / "DIR1").c_str(), kNobody, kNobody), 0);
    command.insert(command.begin(), {"/usr/bin/setpriv", "--reuid=65534",
                                     "--regid=65534", "--clear-groups"});
  }
  const FolderSnapshot before = WithoutAccessTimes(SnapshotOf(dir.path()));
  ChildRequest request(command, dir.path());
  request.built_program = command.front() == kProgram;
  const ChildRun run = RunChild(request);
  EXPECT_EQ(run.exit_status, 75);
  EXPECT_EQ(run.errors, "qav40: DIR1: Permission denied\n");
  EXPECT_EQ(WithoutAccessTimes(SnapshotOf(dir.path())), before);
}

}  // namespace
}  // namespace qav
