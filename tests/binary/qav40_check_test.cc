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
#include <functional>
#include <map>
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

// The files of a folder by name, as bytes.
using Files = std::map<std::string, std::string>;

void WriteAll(const ScratchDir& dir, const Files& files) {
  for (const auto& [name, bytes] : files) {
    std::filesystem::create_directories(
        std::filesystem::path(dir / name).parent_path());
    dir.Write(name, bytes);
  }
}

// The fix commands the warnings of a report (or a run's standard error)
// suggest, in their order; with `other_tool`, the other tool each offers
// ("(or unix2dos 'DIR1')") in place of the first.
std::vector<std::string> SuggestedCommands(const std::string& report,
                                           bool other_tool) {
  std::vector<std::string> commands;
  std::size_t at = 0;
  while ((at = report.find("warning: ", at)) != std::string::npos) {
    const std::size_t end = report.find('\n', at);
    const std::string warning = report.substr(at, end - at);
    at = end;
    std::size_t start = std::string::npos;
    for (const char* tool : {"sed -i ", "iconv -f ", "tr -d "}) {
      start = std::min(start, warning.find(tool));
    }
    if (start == std::string::npos) continue;
    std::string command = warning.substr(start);
    const std::size_t other = command.find(" (or ");
    if (other != std::string::npos) {
      command = other_tool
                    ? command.substr(other + 5, command.size() - other - 6)
                    : command.substr(0, other);
    }
    commands.push_back(command);
  }
  return commands;
}

int RunShell(const ScratchDir& dir, const std::string& command) {
  const std::string line =
      "cd '" + dir.path().string() + "' && ( " + command + " ) 2>/dev/null";
  return std::system(line.c_str());
}

bool ToolInstalled(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

const std::string kTail = "02-11-93  Sorts, by name\r\n";

// Each fix the dry run and a run suggest, pasted as it stands: the file is
// then right, the dry run warns of nothing and a run writes the headers of
// the file written right in the first place.
TEST(CheckProgramTest, EachSuggestedFixMakesTheFileRight) {
  const std::string kConfig = ConfigFileText(
      "2", {"Utilities", "Games"}, "lists\\", "Riverside files", "Weekly");
  const std::string kListing = "DSKSORT.ZIP     41236  " + kTail +
                               "% comment\r\n" + "ZIPPER.ZIP     123456  " +
                               kTail;
  const std::string kUtf8Config =
      ConfigFileText("2", {"Caf\xC3\xA9 tools", "Games \xE2\x80\x93 puzzles"},
                     "lists\\", "Riverside files", "Weekly");
  const std::string kUtf8Right =
      ConfigFileText("2", {"Caf\x82 tools", "Games - puzzles"}, "lists\\",
                     "Riverside files", "Weekly");
  // What the user does first where a warning asks for it.
  const auto replace_dash = [](const ScratchDir& dir) {
    std::string bytes = dir.Read("QAV.CFG");
    bytes.replace(bytes.find("\xE2\x80\x93"), 3, "-");
    dir.Write("QAV.CFG", bytes);
  };
  const struct {
    const char* what;
    Files wrong;
    Files right;
    std::function<void(const ScratchDir&)> first = nullptr;
    bool other_tool = false;
  } kCases[] = {
      {"a listing of LF alone, in the folder of the path prefix",
       {{"lists/DIR1", "DSKSORT.ZIP     41236\nZIPPER.ZIP     123456\n"}},
       {{"lists/DIR1", "DSKSORT.ZIP     41236\r\nZIPPER.ZIP     123456\r\n"}}},
      {"the same fixed with unix2dos",
       {{"lists/DIR1", "DSKSORT.ZIP     41236\nZIPPER.ZIP     123456\n"}},
       {{"lists/DIR1", "DSKSORT.ZIP     41236\r\nZIPPER.ZIP     123456\r\n"}},
       nullptr,
       true},
      // The fix once suggested made such a file's CR LF lines CR CR LF.
      {"QAV.CFG of some LF lines among CR LF lines",
       {{"QAV.CFG",
         "2\r\nUtilities\nGames\r\nlists\\\nRiverside files\r\nWeekly\n" +
             kColourLines}},
       {{"QAV.CFG", kConfig}}},
      {"the same fixed with unix2dos",
       {{"QAV.CFG",
         "2\r\nUtilities\nGames\r\nlists\\\nRiverside files\r\nWeekly\n" +
             kColourLines}},
       {{"QAV.CFG", kConfig}},
       nullptr,
       true},
      {"a byte order mark, then UTF-8 text with a character code page 437 "
       "lacks",
       {{"QAV.CFG", "\xEF\xBB\xBF" + kUtf8Config}},
       {{"QAV.CFG", kUtf8Right}},
       replace_dash},
      {"a listing typed in UTF-8",
       {{"lists/DIR2", "M\xC3\x9CSIK.MOD       10240  " + kTail}},
       {{"lists/DIR2", "M\x9ASIK.MOD       10240  " + kTail}}},
      {"a listing of LF alone too long to be read as one line",
       {{"lists/DIR1",
         [] {
           std::string lines;
           for (int i = 0; i < 2000; ++i) lines += "DSKSORT.ZIP     41236\n";
           return lines;
         }()}},
       {{"lists/DIR1",
         [] {
           std::string lines;
           for (int i = 0; i < 2000; ++i) lines += "DSKSORT.ZIP     41236\r\n";
           return lines;
         }()}}},
      {"a 1Ah before the last line",
       {{"lists/DIR2",
         "A.ZIP         100\r\n\x1A"
         "B.ZIP         200\r\n"}},
       {{"lists/DIR2", "A.ZIP         100\r\nB.ZIP         200\r\n"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.other_tool && !ToolInstalled("unix2dos")) continue;
    const Files base = {{"QAV.CFG", kConfig},
                        {"lists/DIR1", kListing},
                        {"lists/DIR2", kListing}};
    ScratchDir fixed;
    ScratchDir right;
    WriteAll(fixed, base);
    WriteAll(fixed, c.wrong);
    WriteAll(right, base);
    WriteAll(right, c.right);

    const ChildRun run = RunRedirected(kProgram, fixed.path());
    const ChildRun check = RunRedirected(kProgram, fixed.path(), {"--check"});
    const std::vector<std::string> commands =
        SuggestedCommands(check.output, c.other_tool);
    // The run suggests the same, on standard error, when it reads the file
    // to its end.
    if (run.exit_status == 0) {
      EXPECT_EQ(SuggestedCommands(run.errors, c.other_tool), commands)
          << run.errors;
    }
    ASSERT_FALSE(commands.empty()) << check.output;
    if (c.first) {
      // Pasted before the named character is replaced, the conversion
      // fails and leaves the file as it was.
      const std::string before = fixed.Read("QAV.CFG");
      for (const std::string& command : commands) RunShell(fixed, command);
      EXPECT_EQ(fixed.Read("QAV.CFG"), before.substr(3));  // but its mark
      c.first(fixed);
    }
    for (const std::string& command : commands) {
      EXPECT_EQ(RunShell(fixed, command), 0) << command;
    }
    for (const auto& [name, bytes] : c.right) {
      EXPECT_TRUE(fixed.Read(name) == bytes) << name;
    }
    const ChildRun after = RunRedirected(kProgram, fixed.path(), {"--check"});
    EXPECT_TRUE(after.output.ends_with("; no warnings\n")) << after.output;
    const ChildRun fixed_run = RunRedirected(kProgram, fixed.path());
    const ChildRun right_run = RunRedirected(kProgram, right.path());
    EXPECT_EQ(fixed_run.errors, "");
    for (const char* header : {"lists/DIR1.HED", "lists/DIR2.HED"}) {
      EXPECT_EQ(fixed.Read(header), right.Read(header)) << header;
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
