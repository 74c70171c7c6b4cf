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

#include "tests/support/fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace qav {
namespace {

const std::string kProgram = QAV40_PROGRAM;
const std::filesystem::path kExamples = QAV_EXAMPLES_DIR;

long Nanoseconds(const timespec& time) {
  return time.tv_sec * 1'000'000'000L + time.tv_nsec;
}

// An entry's bytes (none for a folder or a FIFO), mode, and modification and
// change times to the nanosecond. Access times are left out: the dry run reads
// the configuration and the listings as a run does.
using EntryState = std::tuple<std::string, unsigned, long, long>;
using FolderState = std::map<std::string, EntryState>;

EntryState StateOfEntry(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  const std::string bytes = S_ISREG(info.st_mode) ? ReadFileBytes(path) : "";
  return {bytes, info.st_mode, Nanoseconds(info.st_mtim),
          Nanoseconds(info.st_ctim)};
}

// The folder itself under "." and every entry in it.
FolderState StateOf(const std::filesystem::path& folder) {
  FolderState state = {{".", StateOfEntry(folder)}};
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    state[entry.path().filename().string()] = StateOfEntry(entry.path());
  }
  return state;
}

std::string LastLine(const std::string& output) {
  const std::size_t end = output.size() - 1;
  return output.substr(output.rfind('\n', end - 1) + 1);
}

TEST(CheckProgramTest, TheExampleReportsAsItsGoldenFileAndIsLeftAsItWas) {
  ScratchDir dir;
  std::filesystem::copy(kExamples, dir.path());
  const FolderState before = StateOf(dir.path());
  const ProgramRun run = RunRedirected(kProgram, dir.path(), {"--check"});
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
       "reading \"DIR2\": File not found (53)\n",
       53},
      {"a header that is a folder",
       [](const ScratchDir& d) {
         std::filesystem::create_directory(d / "DIR2.HED");
         d.Write("DIR1.HED", "an earlier header");
       },
       "Headers a run would write: 1; a run would fail at directory 2, "
       "writing \"DIR2.HED\": Path/File access error (75)\n",
       75},
      {"a header that is a FIFO no process reads",
       [](const ScratchDir& d) {
         ASSERT_EQ(::mkfifo((d / "DIR2.HED").c_str(), 0666), 0);
       },
       "Headers a run would write: 1; a run would fail at directory 2, "
       "writing \"DIR2.HED\": Device unavailable (68)\n",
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
       "writing \"DIR2.HED\": Path/File access error (75)\n",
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
    const FolderState before = StateOf(dir.path());
    const ProgramRun run = RunRedirected(kProgram, dir.path(), {"--check"});
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(LastLine(run.output), c.last_line) << run.output;
    EXPECT_NE(run.output.find(c.header_line), std::string::npos) << run.output;
    EXPECT_EQ(StateOf(dir.path()), before);
    // A run meets the same failure, at once, and writes nothing of the
    // failing header.
    const ProgramRun real = RunRedirected(kProgram, dir.path());
    EXPECT_EQ(real.exit_status, c.status);
    FolderState after = StateOf(dir.path());
    after.erase("DIR1.HED");
    after.erase(".");
    FolderState expected = before;
    expected.erase("DIR1.HED");
    expected.erase(".");
    EXPECT_EQ(after, expected);
  }
}

}  // namespace
}  // namespace qav
