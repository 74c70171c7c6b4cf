// The built qav40 --check on real folders: the report of the bundled
// example, and the failure a run would meet, with nothing in the folder
// written or changed.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/builders.h"
#include "tests/support/fixtures.h"
#include "tests/support/folder_snapshot.h"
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
    std::string header_line = "";  // the report's line of the failing header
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
       "Headers a run would write: 1; a run would fail at directory 2, "
       "writing \"DIR2.HED\": Path/File access error (75); no warnings\n",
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
       "    header \"DIR2.HED\": a symbolic link owned by another user: a "
       "run would refuse it\n",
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
    EXPECT_NE(run.output.find(c.header_line), std::string::npos) << run.output;
    EXPECT_EQ(StateOf(dir.path()), before);
    // A run meets the same failure, at once, and writes nothing of the
    // failing header.
    const ChildRun real = RunRedirected(kProgram, dir.path());
    EXPECT_EQ(real.exit_status, c.status);
    FolderSnapshot after = StateOf(dir.path());
    after.erase("DIR1.HED");
    after.erase(".");
    FolderSnapshot expected = before;
    expected.erase("DIR1.HED");
    expected.erase(".");
    EXPECT_EQ(after, expected);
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
      dir.Write("QAV.CFG", config);
      for (const char* name : {"DIR1", "DIR2", "DIR3"}) {
        dir.Write(name, "A.ZIP         100\r\n");
      }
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

}  // namespace
}  // namespace qav
