// SPDX-License-Identifier: MIT
// The built qav40 --check on real folders: the report of the bundled
// example, and the failure a run would meet, with nothing in the folder
// written or changed.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/builders.h"
#include "tests/support/fixtures.h"
#include "tests/support/posix_file_kinds.h"
#include "tests/support/posix_folder_snapshot.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace qav {
namespace {

const std::string kProgram = QAV40_PROGRAM;
const std::filesystem::path kExamples = QAV_EXAMPLES_DIR;

// The folder itself under "." and every entry in it, access times left
// out: the dry run reads the configuration and the listings as a run does.
FolderSnapshot StateOf(const std::filesystem::path& folder) {
  FolderSnapshot state = SnapshotOf(folder);
  state["."] = SnapshotOfEntry(folder);
  return WithoutAccessTimes(state);
}

std::string LastLine(const std::string& output) {
  const std::size_t end = output.size() - 1;
  return output.substr(output.rfind('\n', end - 1) + 1);
}

TEST(CheckProgramTest, TheExampleReportsAsItsGoldenFileAndIsLeftAsItWas) {
  ScratchDir dir;
  std::filesystem::copy(kExamples, dir.path());
  const FolderSnapshot before = StateOf(dir.path());
  const ChildRun run = RunRedirected(kProgram, dir.path(), {"--check"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, ReadFixture("example_check.txt"));
  EXPECT_EQ(StateOf(dir.path()), before);
}

TEST(CheckProgramTest, TheFailureARunWouldMeetEndsTheReportAndIsTheStatus) {
  const struct {
    const char* what;
    void (*arrange)(const ScratchDir&);
    std::string last_line;
    int status;
    // A line of the report: the failing header's, or a diagnostic's.
    std::string report_line = "";
    bool needs_root = false;
  } kCases[] = {
      {"a missing listing",
       [](const ScratchDir& d) { std::filesystem::remove(d / "DIR2"); },
       "Headers a run would write: 1; a run would fail at directory 2, "
       "reading \"DIR2\": File not found (53); no warnings\n",
       53},
      {"a header that is a folder",
       [](const ScratchDir& d) {
         std::filesystem::create_directory(d / "DIR2.HED");
         d.Write("DIR1.HED", "an earlier header");
       },
       "Headers a run would write: 1 (1 replaced whole); a run would fail at "
       "directory 2, writing \"DIR2.HED\": Path/File access error (75); no "
       "warnings\n",
       75},
      {"a header that is a FIFO no process reads",
       [](const ScratchDir& d) {
         ASSERT_EQ(::mkfifo((d / "DIR2.HED").c_str(), 0666), 0);
       },
       "Headers a run would write: 1; a run would fail at directory 2, "
       "writing \"DIR2.HED\": Device unavailable (68); no warnings\n",
       68,
       "    header \"DIR2.HED\": a FIFO: a run would fail at once unless a "
       "process reads it\n"},
      // A listing or QAV.CFG that is no file is refused at once: a read
      // of it would never end, or never begin.
      {"a listing that is a link to a device",
       [](const ScratchDir& d) {
         std::filesystem::remove(d / "DIR2");
         std::filesystem::create_symlink("/dev/zero", d / "DIR2");
       },
       "Headers a run would write: 1; a run would fail at directory 2, "
       "reading \"DIR2\": Device unavailable (68); no warnings\n",
       68,
       "        qav40: listing DIR2: a character device, not a file: not "
       "read\n"},
      {"a listing that is a FIFO no process writes to",
       [](const ScratchDir& d) {
         std::filesystem::remove(d / "DIR2");
         ASSERT_EQ(::mkfifo((d / "DIR2").c_str(), 0666), 0);
       },
       "Headers a run would write: 1; a run would fail at directory 2, "
       "reading \"DIR2\": Device unavailable (68); no warnings\n",
       68,
       "        qav40: listing DIR2: a FIFO that no process has open for "
       "writing: not waited for\n"},
      {"a listing that is a socket",
       [](const ScratchDir& d) {
         std::filesystem::remove(d / "DIR2");
         MakeSocket(d / "DIR2");
       },
       "Headers a run would write: 1; a run would fail at directory 2, "
       "reading \"DIR2\": Device unavailable (68); no warnings\n",
       68, "        qav40: listing DIR2: a socket, not a file: not read\n"},
      {"a QAV.CFG that is a FIFO no process writes to",
       [](const ScratchDir& d) {
         std::filesystem::remove(d / "QAV.CFG");
         ASSERT_EQ(::mkfifo((d / "QAV.CFG").c_str(), 0666), 0);
       },
       "Headers a run would write: 0; a run would fail loading QAV.CFG: "
       "Device unavailable (68); no warnings\n",
       68},
      // A header that a run cannot open, though it is there or its link is.
      {"a header that is a socket",
       [](const ScratchDir& d) { MakeSocket(d / "DIR2.HED"); },
       "Headers a run would write: 1; a run would fail at directory 2, "
       "writing \"DIR2.HED\": Device unavailable (68); no warnings\n",
       68,
       "    header \"DIR2.HED\": a socket, not a file, so it cannot be "
       "written\n"},
      {"a header that is a link into a missing folder",
       [](const ScratchDir& d) {
         std::filesystem::create_symlink("GONE/DIR2.HED", d / "DIR2.HED");
       },
       "Headers a run would write: 1; a run would fail at directory 2, "
       "writing \"DIR2.HED\": Path not found (76); no warnings\n",
       76, "    header \"DIR2.HED\": missing, and so is its folder\n"},
      // In a folder that others of its group may write to, one of them
      // aims the header at a file of the superuser's.
      {"a header that is a link of another user's",
       [](const ScratchDir& d) {
         ASSERT_EQ(::chmod(d.path().c_str(), 0775), 0);
         d.Write("victim", "precious");
         std::filesystem::create_symlink(d / "victim", d / "DIR2.HED");
         const passwd* nobody = ::getpwnam("nobody");
         ASSERT_NE(nobody, nullptr);
         ASSERT_EQ(
             ::lchown((d / "DIR2.HED").c_str(), nobody->pw_uid, nobody->pw_gid),
             0);
       },
       "Headers a run would write: 1; a run would fail at directory 2, "
       "writing \"DIR2.HED\": Path/File access error (75); no warnings\n",
       75,
       "    header \"DIR2.HED\": a symbolic link of another user's to what "
       "is not theirs: a run would refuse it\n",
       true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && ::geteuid() != 0) continue;
    ScratchDir dir;
    std::filesystem::copy(kExamples, dir.path());
    c.arrange(dir);
    const FolderSnapshot before = StateOf(dir.path());
    const ChildRun run = RunRedirected(kProgram, dir.path(), {"--check"});
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(LastLine(run.output), c.last_line) << run.output;
    EXPECT_NE(run.output.find(c.report_line), std::string::npos) << run.output;
    EXPECT_EQ(StateOf(dir.path()), before);
    // A run meets the same failure, at once, and writes nothing of the
    // failing header.
    const ChildRun real = RunRedirected(kProgram, dir.path());
    EXPECT_EQ(real.exit_status, c.status);
    // The dry run shows the run's own diagnostic line.
    const std::string diagnostic =
        real.errors.substr(0, real.errors.find('\n') + 1);
    EXPECT_NE(run.output.find("\n        " + diagnostic), std::string::npos)
        << run.output << real.errors;
    FolderSnapshot after = StateOf(dir.path());
    after.erase("DIR1.HED");
    after.erase(".");
    FolderSnapshot expected = before;
    expected.erase("DIR1.HED");
    expected.erase(".");
    EXPECT_EQ(after, expected);
  }
}

// A file mounted over a header's name takes no new file in its place (a
// rename over it is refused): the dry run and the run agree that it is
// written, in place, and nothing else is left in the folder.
TEST(CheckProgramTest, AHeaderThatIsAMountPointIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a file";
  ScratchDir dir;
  ScratchDir elsewhere;
  std::filesystem::copy(kExamples, dir.path());
  dir.Write("DIR1.HED", "the name's own file");
  elsewhere.Write("MOUNTED", "an earlier header");
  const BindMount mount(elsewhere / "MOUNTED", dir / "DIR1.HED");
  if (!mount.mounted()) GTEST_SKIP() << mount.refusal();
  const ChildRun check = RunRedirected(kProgram, dir.path(), {"--check"});
  EXPECT_EQ(check.exit_status, 0);
  EXPECT_NE(check.output.find(
                "    header \"DIR1.HED\": exists, would be replaced whole: its "
                "17 bytes are not a header of this layout\n"),
            std::string::npos)
      << check.output;
  EXPECT_TRUE(LastLine(check.output)
                  .ends_with("a run would end normally; no warnings\n"))
      << check.output;
  const ChildRun run = RunRedirected(kProgram, dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  const std::string written = elsewhere.Read("MOUNTED");
  EXPECT_NE(written.find("Directory 1"), std::string::npos) << written;
  EXPECT_EQ(written.find("an earlier header"), std::string::npos);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("."))
        << "left behind: " << entry.path();
  }
}

// A title or description exactly as wide as its field is shown whole, with
// no warning; one character more is cut, with a warning.
TEST(CheckProgramTest, ATextWarnsOnlyWhenWiderThanItsField) {
  const struct {
    const char* what;
    int line;  // of the configuration, from 1
    std::size_t width;
  } kFields[] = {
      {"description of directory 1", 2, 36},
      {"title 1", 6, 34},
      {"title 2", 7, 14},
  };
  for (const auto& field : kFields) {
    for (const std::size_t length : {field.width, field.width + 1}) {
      SCOPED_TRACE(std::string(field.what) + ", " + std::to_string(length) +
                   " characters");
      std::vector<std::string> lines = {"3", "One", "Two", "Three",
                                        "",  "T1",  "T2"};
      lines[static_cast<std::size_t>(field.line - 1)] =
          std::string(length, 'w');
      std::string config;
      for (const std::string& line : lines) config += line + "\r\n";
      config += kColourLines;
      ScratchDir dir;
      WithListings(dir, config);
      const ChildRun run = RunRedirected(kProgram, dir.path(), {"--check"});
      EXPECT_EQ(run.exit_status, 0) << run.output;
      const std::string warning = "warning: 1 characters cut to fit " +
                                  std::to_string(field.width) + " columns";
      const bool over = length > field.width;
      EXPECT_EQ(run.output.find("warning:") != std::string::npos, over)
          << run.output;
      EXPECT_EQ(run.output.find(warning) != std::string::npos, over)
          << run.output;
    }
  }
}

// A run over well-formed files writes nothing on standard error.
TEST(CheckProgramTest, ARunOverTheExampleWritesNoWarning) {
  ScratchDir dir;
  std::filesystem::copy(kExamples, dir.path());
  const ChildRun run = RunRedirected(kProgram, dir.path());
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.errors, "");
}

}  // namespace
}  // namespace qav
