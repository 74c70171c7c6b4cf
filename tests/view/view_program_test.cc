// SPDX-License-Identifier: MIT
// The built viewer, run as a user runs it: redirected, under a terminal
// multiplexer, and its page in a headless browser.
#include "view/view_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch_dir.h"
#include "tests/view/art_inputs.h"
#include "tests/view/view_runs.h"
#include "view/shown_text.h"
#include "view/terminal_form.h"
#include "view/view_request.h"

namespace qav {
namespace {

const std::string kSample = (FixturesDir() / "sample_dir7.hed").string();

TEST(ViewProgramTest, UnreadableFileIsReportedAfterTheOthersAreShown) {
  ScratchDir dir;
  dir.Write("A.HED", "@X1Fone");
  dir.Write("B.HED", "two\r\n");
  std::filesystem::create_directory(dir.path() / "SUB");
  const ViewRun run = RunViewer(
      dir, "--plain A.HED MISSING.HED SUB B.HED \"$(printf 'x\\033')\"");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, "one\ntwo\n");
  EXPECT_EQ(run.errors,
            "qav40-view: MISSING.HED: No such file or directory\n"
            "qav40-view: SUB: Is a directory\n"
            "qav40-view: x←: No such file or directory\n");
}

// Output that never reached the user must not read as success; once
// standard output refuses, no further file is tried.
TEST(ViewProgramTest, OutputThatStandardOutputRefusesIsAProblem) {
  ScratchDir dir;
  dir.Write("A.HED", "one");
  dir.Write("B.HED", "two");
  for (const char* arguments : {"--plain A.HED B.HED", "--ansi A.HED B.HED",
                                "--html A.HED B.HED", "--version", "--help"}) {
    SCOPED_TRACE(arguments);
    const ViewRun run = RunViewer(dir, std::string(arguments) + " > /dev/full");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors,
              "qav40-view: standard output: No space left on device\n");
  }
}

TEST(ViewProgramTest, PlainWhenNotATerminalAndCommandLineChecks) {
  ScratchDir dir;
  dir.Write("A.HED", "@X1Fa");
  EXPECT_EQ(RunViewer(dir, "A.HED").output, "a\n");
  EXPECT_EQ(RunViewer(dir, "--terminal --colors=16 A.HED").output,
            "\x1b[0;97;44ma\x1b[0m\n");
  const ViewRun version = RunViewer(dir, "--version");
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.output, "qav40-view 1.0.0\n");
  const ViewRun help = RunViewer(dir, "--help");
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: qav40-view ")) << help.output;
  for (const char* bad :
       {"", "--bogus A.HED", "--html --ansi A.HED", "--colors=8 A.HED", "--png",
        "--png X.PNG A B", "--bits 7 --png X.PNG A.HED",
        "--scale 0 --png X.PNG A.HED", "--scale 9 --png X.PNG A.HED",
        "--scale=10 --png X.PNG A.HED", "--scale=x A.HED",
        "--png X.PNG A.HED --scale"}) {
    const ViewRun run = RunViewer(dir, bad);
    EXPECT_EQ(run.exit_status, 2) << bad;
    EXPECT_TRUE(run.errors.ends_with("Try 'qav40-view --help'.\n")) << bad;
    EXPECT_EQ(run.output, "") << bad;
  }
}

// Only a viewer built without the drawing library marks --png in its help,
// and refuses it; its other forms work.
TEST(ViewProgramTest, ViewerWithoutTheDrawingLibrarySaysSo) {
  ScratchDir dir;
  dir.Write("A.HED", "@X1Fa");
  const std::string png_line =
      "  --png OUT.png    a picture of one file in a code page 437 font\n";
  const std::string marked =
      png_line +
      "                   (not in this build, which draws no pictures)\n";
  const struct {
    const char* program;
    bool draws_pictures;
  } kViewers[] = {{QAV_VIEW_PROGRAM, QAV_VIEW_DRAWS_PICTURES},
                  {QAV_VIEW_WITHOUT_PICTURES, false}};
  for (const auto& viewer : kViewers) {
    SCOPED_TRACE(viewer.program);
    const ViewRun help =
        RunCommand(dir, BuiltProgramWords(viewer.program) + "--help");
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_EQ(help.output, ViewUsage(viewer.draws_pictures));
    EXPECT_NE(help.output.find(png_line), std::string::npos);
    EXPECT_EQ(help.output.find(marked) != std::string::npos,
              !viewer.draws_pictures);
  }
  const std::string without = BuiltProgramWords(QAV_VIEW_WITHOUT_PICTURES);
  const ViewRun png = RunCommand(dir, without + "--png A.png A.HED");
  EXPECT_EQ(png.exit_status, 2);
  EXPECT_EQ(png.errors,
            "qav40-view: --png: this build draws no pictures; its forms are "
            "--terminal, --plain, --ansi and --html\n"
            "Try 'qav40-view --help'.\n");
  EXPECT_FALSE(dir.Exists("A.png"));
  EXPECT_EQ(RunCommand(dir, without + "A.HED").output, "a\n");
}

// A file not in the form shows all the same, and none of its bytes reaches
// the terminal as a control byte.
TEST(ViewProgramTest, BinaryFileShowsWithoutControlBytes) {
  ScratchDir dir;
  std::string bytes;
  for (int i = 0; i < 4096; ++i) {
    bytes += static_cast<char>((i * 7919 + i / 256) & 0xFF);
  }
  dir.Write("BIN", bytes);
  for (const char* form : {"--plain", "--terminal", "--colors=16 --terminal",
                           "--ice --terminal", "--html"}) {
    const ViewRun run = RunViewer(dir, std::string(form) + " BIN");
    EXPECT_EQ(run.exit_status, 0) << form;
    for (std::size_t i = 0; i < run.output.size(); ++i) {
      const auto c = static_cast<unsigned char>(run.output[i]);
      if (c == 0x1B && run.output.compare(i, 4, "\x1b[0;") == 0) continue;
      if (c == 0x1B && run.output.compare(i, 4, "\x1b[0m") == 0) continue;
      ASSERT_TRUE((c >= 0x20 && c != 0x7F) || c == '\n')
          << form << ": byte " << int{c} << " at " << i;
    }
  }
}

// A name on the command line is a host path as given: no match without
// regard to case, no backslash as a separator, no drive letter.
TEST(ViewProgramTest, NamesAreHostPathsTakenAsGiven) {
  ScratchDir dir;
  const std::string drive = MakeNameTraps(dir);
  dir.Write("Photo.HED", "other case");
  dir.Write("a/b.hed", "in a folder");
  dir.Write("drive/x.hed", "on drive C");
  const struct {
    const char* name;
    const char* literal;  // a file of exactly that name
  } kCases[] = {{"photo.hed", "photo.hed"},
                {"'a\\b.hed'", "a\\b.hed"},
                {"c:x.hed", "c:x.hed"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string command =
        drive + BuiltProgramWords(QAV_VIEW_PROGRAM) + "--plain " + c.name;
    const ViewRun missing = RunCommand(dir, command);
    EXPECT_EQ(missing.exit_status, 1);
    EXPECT_EQ(missing.output, "");
    EXPECT_EQ(missing.errors, "qav40-view: " + std::string(c.literal) +
                                  ": No such file or directory\n");
    dir.Write(c.literal, "as given");
    const ViewRun found = RunCommand(dir, command);
    EXPECT_EQ(found.exit_status, 0) << found.errors;
    EXPECT_EQ(found.output, "as given\n");
  }
}

// The viewer opens its inputs by the rules a run reads its listings by. As
// root over a folder that others may write in (`qav40-view --html DIR*.HED`
// into a page others read), another user's link to a file of root's, a
// second name of one, a file only root may read, a FIFO that no process
// writes to and another user's FIFO whose writer never closes it are each
// refused at once, and the other files are shown.
TEST(ViewProgramTest, PlantedInputsInASharedFolderShowNothingOfRoots) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const uid_t user = nobody->pw_uid;
  ScratchDir dir;
  const std::filesystem::path shared = dir.path() / "shared";
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  for (const char* name : {"secret", "shared/DIR4.HED"}) {
    dir.Write(name, "TOPSECRET\r\n");
    ASSERT_EQ(::chmod((dir / name).c_str(), 0600), 0);
  }
  dir.Write("shared/DIR1.HED", "@X1Fone\r\n");
  std::filesystem::create_symlink(dir / "secret", shared / "DIR2.HED");
  ASSERT_EQ(::lchown((shared / "DIR2.HED").c_str(), user, user), 0);
  std::filesystem::create_hard_link(dir / "secret", shared / "DIR3.HED");
  ASSERT_EQ(::mkfifo((shared / "DIR5.HED").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((shared / "DIR6.HED").c_str(), 0644), 0);
  ASSERT_EQ(::lchown((shared / "DIR6.HED").c_str(), user, user), 0);
  // Open for reading and writing, it is open for writing at once; it stays
  // open while the viewer runs.
  const int writer = ::open((shared / "DIR6.HED").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  dir.Write("shared/DIR7.HED", "two\r\n");
  // A viewer that waits fails in seconds.
  const ViewRun run =
      RunCommand(dir, "timeout 10 " + BuiltProgramWords(QAV_VIEW_PROGRAM) +
                          "--html shared/DIR*.HED");
  ::close(writer);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output.find("TOPSECRET"), std::string::npos);
  EXPECT_NE(run.output.find("one"), std::string::npos);
  EXPECT_NE(run.output.find("two"), std::string::npos);
  const std::string owner = std::to_string(user);
  EXPECT_EQ(run.errors,
            "qav40-view: shared/DIR2.HED: symbolic link not followed: it is "
            "owned by user " +
                owner +
                ", who is not the user the run runs as, and what it names is "
                "owned by user 0\n"
                "qav40-view: shared/DIR3.HED: not read: it has 2 hard links "
                "in a folder that others than its owner may write in\n"
                "qav40-view: shared/DIR4.HED: not read: others may write in "
                "its folder, and they may not read it\n"
                "qav40-view: shared/DIR5.HED: a FIFO that no process has open "
                "for writing: not waited for\n"
                "qav40-view: shared/DIR6.HED: FIFO not read: it is owned by "
                "user " +
                owner +
                ", who is not the user the run runs as, in a folder of user "
                "0's that others than its owner may write in\n");
}

// The ANSI form's title is the name after its last slash, cleaned of
// control bytes as the art is.
TEST(ViewProgramTest, TheAnsiTitleIsTheNameWithoutItsFolder) {
  ScratchDir dir;
  MakeNameTraps(dir);
  const struct {
    const char* name;  // a shell word
    const char* path;  // the file it names
    std::string title;
  } kCases[] = {
      {"a/c.hed", "a/c.hed", "c.hed"},
      {"'a\\b.hed'", "a\\b.hed", "a\\b.hed"},
      {"\"$(printf 'e\\033]0;x\\007')\"", "e\x1b]0;x\x07", "e\xFE]0;x\xFE"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    dir.Write(c.path, "art");
    const ViewRun run = RunViewer(dir, std::string("--ansi ") + c.name);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    ASSERT_GE(run.output.size(), 128u);
    EXPECT_EQ(run.output.substr(run.output.size() - 128 + 7, 35),
              c.title + std::string(35 - c.title.size(), ' '));
  }
}

// No file larger than 16 MiB is read, however it grows (a device without an
// end too); the others are shown all the same. One of exactly 16 MiB is.
TEST(ViewProgramTest, AFileLargerThanTheLimitIsRefused) {
  ScratchDir dir;
  dir.Write("A.HED", "one");
  const std::string limit(std::size_t{16} * 1024 * 1024, 'x');
  dir.Write("LIMIT", limit);
  dir.Write("OVER", limit + "x");
  for (const char* form : {"--plain", "--ansi", "--html", "--terminal"}) {
    SCOPED_TRACE(form);
    const ViewRun run =
        RunViewer(dir, std::string(form) + " OVER /dev/zero A.HED | head -c 9");
    EXPECT_EQ(run.errors,
              "qav40-view: OVER: larger than 16 MiB: not read\n"
              "qav40-view: /dev/zero: larger than 16 MiB: not read\n");
    EXPECT_FALSE(run.output.empty());
  }
  const ViewRun over = RunViewer(dir, "--plain OVER A.HED");
  EXPECT_EQ(over.exit_status, 1);
  EXPECT_EQ(over.output, "one\n");
  const ViewRun at_limit = RunViewer(dir, "--plain LIMIT");
  EXPECT_EQ(at_limit.exit_status, 0) << at_limit.errors;
  EXPECT_EQ(at_limit.output, limit + "\n");
}

// The least address space, in kilobytes from `least` to `most` in steps of
// `step`, in which the viewer shows the small file A.HED of `dir` (`most`
// when none is enough).
int LeastAddressSpace(const ScratchDir& dir, int least, int most, int step) {
  for (int kilobytes = least; kilobytes < most; kilobytes += step) {
    if (RunCommand(dir, AddressSpaceLimit(kilobytes) +
                            BuiltProgramWords(QAV_VIEW_PROGRAM) +
                            "--plain A.HED")
            .exit_status == 0) {
      return kilobytes;
    }
  }
  return most;
}

// A file at the size limit takes no more than four times its size, beyond
// what a small file takes, in every form: for art of ordinary lines, of
// empty lines only and of a colour code before every character. A page of
// many such files takes no more: it holds one file at a time.
TEST(ViewProgramTest, MemoryStaysWithinASmallMultipleOfTheFile) {
  if (const char* why = AddressSpaceLimitsUnsound()) GTEST_SKIP() << why;
  ScratchDir dir;
  dir.Write("A.HED", "one");
  dir.Write("TEXT.HED", TextLinesArt(kLargestFile));
  dir.Write("FEEDS.HED", LineFeedsArt(kLargestFile));
  dir.Write("COLOURS.HED", ColourCodesArt(kLargestFile));
  const int small = LeastAddressSpace(dir, 4'000, 400'000, 2'000);
  const std::string limit =
      AddressSpaceLimit(small + static_cast<int>(4 * kLargestFile / 1024));
  for (const char* file : {"TEXT.HED", "FEEDS.HED", "COLOURS.HED"}) {
    for (const char* form : {"--plain", "--terminal --colors=16", "--terminal",
                             "--ansi", "--html"}) {
      SCOPED_TRACE(std::string(form) + " " + file);
      const ViewRun run =
          RunCommand(dir, limit + BuiltProgramWords(QAV_VIEW_PROGRAM) + form +
                              " " + file + " > /dev/null");
      EXPECT_EQ(run.exit_status, 0);
      EXPECT_EQ(run.errors, "");
    }
  }
  const ViewRun page = RunCommand(
      dir, limit + BuiltProgramWords(QAV_VIEW_PROGRAM) +
               "--html TEXT.HED FEEDS.HED COLOURS.HED TEXT.HED COLOURS.HED "
               "TEXT.HED > /dev/null");
  EXPECT_EQ(page.exit_status, 0);
  EXPECT_EQ(page.errors, "");
}

// Memory running out is a problem of the file being shown: reported in one
// line, the other files shown, status 1, never an abort.
TEST(ViewProgramTest, MemoryRunningOutIsAFailureOfTheFile) {
  if (const char* why = AddressSpaceLimitsUnsound()) GTEST_SKIP() << why;
  ScratchDir dir;
  dir.Write("A.HED", "one");
  dir.Write("BIG", std::string(std::size_t{16} * 1024 * 1024, 'x'));
  const std::string limit =
      AddressSpaceLimit(LeastAddressSpace(dir, 40'000, 400'000, 20'000));
  const ViewRun run =
      RunCommand(dir, limit + BuiltProgramWords(QAV_VIEW_PROGRAM) +
                          "--plain BIG A.HED BIG");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, "one\n");
  EXPECT_EQ(run.errors,
            "qav40-view: BIG: out of memory\n"
            "qav40-view: BIG: out of memory\n");
}

// `make run`'s first header, its colour codes taken out, is the README's
// box (whose date is the day the README was written).
TEST(ViewProgramTest, ExampleHeaderIsTheReadmeBox) {
  ScratchDir dir;
  std::filesystem::copy(QAV_SOURCE_DIR "/examples", dir.path(),
                        std::filesystem::copy_options::recursive);
  ASSERT_EQ(RunCommand(dir, BuiltProgramWords(QAV40_PROGRAM) + "</dev/null")
                .exit_status,
            0);
  const std::string readme = ReadFileBytes(QAV_SOURCE_DIR "/README.md");
  const std::size_t start = readme.find("```\n┌");
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = readme.find("```", start + 4);
  const std::string box = readme.substr(start + 4, end - start - 4);
  const std::string shown = RunViewer(dir, "DIR1.HED").output;
  const std::regex date("Updated \\d\\d-\\d\\d-\\d{4}");
  EXPECT_EQ(std::regex_replace(shown, date, "Updated MM-DD-YYYY"),
            std::regex_replace(box, date, "Updated MM-DD-YYYY"));
}

}  // namespace
}  // namespace qav
