// SPDX-License-Identifier: MIT
// The built qav40.exe run as a process on Windows, in a fresh folder of
// real files, with its standard handles redirected: the bytes it writes,
// the headers it leaves, and its exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "header/header_template.h"
#include "qav_version.h"
#include "tests/support/builders.h"
#include "tests/support/failures.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace qav {
namespace {

const std::string kProgram = FromStartFolder(QAV40_PROGRAM).string();
const std::filesystem::path kExamples = FromStartFolder(QAV_EXAMPLES_DIR);

// A configuration of `count` directories, "Directory 1" on (one at least),
// whose listings lie under `path`.
std::string Config(int count, const std::string& path = "") {
  std::vector<std::string> descriptions;
  for (int i = 1; i <= std::max(count, 1); ++i) {
    descriptions.push_back("Directory " + std::to_string(i));
  }
  return ConfigFileText(std::to_string(count), descriptions, path);
}

const std::string kListing =
    "UNPACK.ZIP     12345  01-02-93  Unpacks archives\r\n"
    "NOTES.TXT        987  01-03-93  Notes\r\n";

std::string Created(const std::string& name) {
  return "Creating & Updating  " + name + "\r\n";
}

TEST(WindowsProgramTest, TheExampleGivesItsHeadersAndConsoleLinesAsBytes) {
  ScratchDir dir;
  std::filesystem::copy(kExamples, dir.path());
  const ChildRun run = RunRedirected(kProgram, dir.path());
  EXPECT_EQ(run.exit_status, 0);
  // Redirected: the bytes as they are, CR LF and no more.
  EXPECT_EQ(run.output,
            Created("DIR1.HED") + Created("DIR2.HED") + Created("DIR3.HED"));
  EXPECT_EQ(run.errors, "");
  for (const char* name : {"DIR1.HED", "DIR2.HED", "DIR3.HED"}) {
    SCOPED_TRACE(name);
    const std::string header = dir.Read(name);
    EXPECT_EQ(header.size(), kHeaderFileBytes);
    EXPECT_EQ(header.substr(header.size() - 4), "@X07");
  }
  // The dry run reports the example as on every host.
  const ChildRun check = RunRedirected(kProgram, dir.path(), {"--check"});
  std::string expected = ReadFixture("example_check.txt");
  for (const char* name : {"DIR1.HED", "DIR2.HED", "DIR3.HED"}) {
    const std::string missing =
        std::string("header \"") + name + "\": missing, would be created";
    expected.replace(expected.find(missing), missing.size(),
                     std::string("header \"") + name +
                         "\": exists, would be rewritten: unchanged");
  }
  const std::string verdict = "Headers a run would write: 3;";
  expected.replace(expected.find(verdict), verdict.size(),
                   "Headers a run would write: 3 (3 unchanged);");
  EXPECT_EQ(check.exit_status, 0);
  EXPECT_EQ(check.output, expected);
}

TEST(WindowsProgramTest, FailuresEndWithTheDiagnosticTheReportAndTheStatus) {
  const struct {
    const char* what;
    void (*arrange)(const ScratchDir&);
    std::string console;
    const char* report;
    int status;
  } kCases[] = {
      {"no configuration", [](const ScratchDir&) {}, "", "File not found", 53},
      {"a missing listing",
       [](const ScratchDir& d) {
         d.Write("QAV.CFG", Config(2));
         d.Write("DIR1", kListing);
       },
       Created("DIR1.HED"), "File not found", 53},
      {"a listing folder that is missing",
       [](const ScratchDir& d) { d.Write("QAV.CFG", Config(1, "NOWHERE\\")); },
       "", "Path not found", 76},
      {"a header that is a folder",
       [](const ScratchDir& d) {
         d.Write("QAV.CFG", Config(1));
         d.Write("DIR1", kListing);
         std::filesystem::create_directory(d.path() / "DIR1.HED");
       },
       "", "Path/File access error", 75},
      // The host makes a device of these names: refused, never opened.
      {"a serial port as the path",
       [](const ScratchDir& d) { d.Write("QAV.CFG", Config(1, "COM1:")); }, "",
       "Bad file name", 64},
      {"the null device as the path",
       [](const ScratchDir& d) { d.Write("QAV.CFG", Config(1, "NUL:")); }, "",
       "Bad file name", 64},
      {"a negative count",
       [](const ScratchDir& d) { d.Write("QAV.CFG", Config(-1)); }, "",
       "Subscript out of range", 9},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    c.arrange(dir);
    const ChildRun run = RunRedirected(kProgram, dir.path());
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(Masked(run.output),
              c.console + ReportLine(c.report, "SSSS:OOOO"));
    // One diagnostic line, in English, ended in CR LF as the report's
    // lines are, for a log that takes both.
    EXPECT_TRUE(run.errors.starts_with("qav40: ")) << run.errors;
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    EXPECT_EQ(run.errors.find('\r'), run.errors.size() - 2) << run.errors;
  }
}

// Where a run cannot write a header, the dry run fails there with the
// run's own diagnostic line.
TEST(WindowsProgramTest, TheDryRunGivesTheRunsDiagnosticForAHeaderRefused) {
  const struct {
    const char* what;
    void (*arrange)(const ScratchDir&);
    int status;
  } kCases[] = {
      {"a header that is a folder",
       [](const ScratchDir& d) {
         std::filesystem::create_directory(d.path() / "DIR1.HED");
       },
       75},
      {"a read-only header",
       [](const ScratchDir& d) {
         d.Write("DIR1.HED", "an earlier header");
         std::filesystem::permissions(d.path() / "DIR1.HED",
                                      std::filesystem::perms::owner_write,
                                      std::filesystem::perm_options::remove);
       },
       75},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("QAV.CFG", Config(1));
    dir.Write("DIR1", kListing);
    c.arrange(dir);
    const ChildRun check = RunRedirected(kProgram, dir.path(), {"--check"});
    const ChildRun run = RunRedirected(kProgram, dir.path());
    EXPECT_EQ(check.exit_status, c.status);
    EXPECT_EQ(run.exit_status, c.status);
    const std::string diagnostic = run.errors.substr(0, run.errors.find('\r'));
    ASSERT_TRUE(diagnostic.starts_with("qav40: header DIR1.HED: "))
        << run.errors;
    EXPECT_NE(check.output.find("\n        " + diagnostic + "\n"),
              std::string::npos)
        << check.output << run.errors;
    std::filesystem::permissions(dir.path() / "DIR1.HED",
                                 std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
}

// A warning goes into a log between console lines and the diagnostic, and
// ends in CR LF as they do: no line of standard error ends in LF alone.
TEST(WindowsProgramTest, WarningLinesEndInCrLfAsEveryOtherLine) {
  ScratchDir dir;
  dir.Write("QAV.CFG", Config(2));
  dir.Write("DIR1",
            "UNPACK.ZIP     12345  01-02-93  Unpacks archives\n"
            "NOTES.TXT        987  01-03-93  Notes\n");
  const ChildRun run = RunRedirected(kProgram, dir.path());
  EXPECT_EQ(run.exit_status, 53);
  const std::string warning = "qav40: warning: listing DIR1: ";
  ASSERT_TRUE(run.errors.starts_with(warning)) << run.errors;
  const std::size_t end = run.errors.find('\n');
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(run.errors[end - 1], '\r') << run.errors;
  EXPECT_EQ(run.errors.substr(end + 1),
            "qav40: listing DIR2: File not found\r\n");
}

TEST(WindowsProgramTest, ListingsOnAFullDrivePathAndTheirHeaders) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "Lists");
  const std::string lists = (dir.path() / "Lists").string() + "\\";
  dir.Write("QAV.CFG", Config(1, lists));
  dir.Write("Lists\\DIR1", kListing);
  dir.Write("Lists\\dir1.hed", "an old header, longer than nothing");
  const ChildRun run = RunRedirected(kProgram, dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  // A name too long for the line's 80 columns starts on the next one.
  EXPECT_EQ(run.output, "Creating & Updating  \r\n" + lists + "DIR1.HED\r\n");
  // The file keeps its name as the folder holds it.
  EXPECT_EQ(dir.Read("Lists\\dir1.hed").size(), kHeaderFileBytes);
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(dir.path() / "Lists")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DIR1", "dir1.hed"}));
  // The dry run names the drive as the real one: no variable maps it.
  const ChildRun check = RunRedirected(kProgram, dir.path(), {"--check"});
  EXPECT_NE(check.output.find(": drive " + lists.substr(0, 2) +
                              " is the host's own drive, the folder "),
            std::string::npos)
      << check.output;
}

TEST(WindowsProgramTest, AClosedStandardHandleLeavesTheHeadersExact) {
  ScratchDir first;
  std::filesystem::copy(kExamples, first.path());
  ASSERT_EQ(RunRedirected(kProgram, first.path()).exit_status, 0);
  for (int closed : {0, 1, 2}) {
    SCOPED_TRACE("handle " + std::to_string(closed) + " closed");
    ScratchDir other;
    std::filesystem::copy(kExamples, other.path());
    other.Write("DIR2.HED", std::string(2000, 'x'));
    EXPECT_EQ(RunWithHandleClosed(kProgram, other.path(), closed).exit_status,
              0);
    for (const char* name : {"DIR1.HED", "DIR2.HED", "DIR3.HED"}) {
      EXPECT_EQ(other.Read(name), first.Read(name)) << name;
    }
  }
}

TEST(WindowsProgramTest, ALoneOptionIsAnsweredWithNoFileTouched) {
  ScratchDir dir;
  const ChildRun run = RunRedirected(kProgram, dir.path(), {"--version"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, std::string("qav40 ") + QAV_VERSION + "\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The form of a request for the usage that Windows users type, and an option
// with another argument, which must not turn into a run.
TEST(WindowsProgramTest, SlashQuestionMarkAnswersAndAnOptionWithMoreIsRefused) {
  ScratchDir dir;
  std::filesystem::copy(kExamples, dir.path());
  const ChildRun usage = RunRedirected(kProgram, dir.path(), {"/?"});
  EXPECT_EQ(usage.exit_status, 0);
  EXPECT_TRUE(usage.output.starts_with("Usage: qav40 [--help")) << usage.output;
  // The manual is the text page of the zip's folder, not a man page.
  EXPECT_NE(usage.output.find("\nManual: qav40.txt (or qav40.html) beside "
                              "qav40.exe\n"),
            std::string::npos)
      << usage.output;
  EXPECT_EQ(usage.output.find("man qav40"), std::string::npos);
  const ChildRun refused =
      RunRedirected(kProgram, dir.path(), {"--check", "DIR1"});
  EXPECT_EQ(refused.exit_status, 2);
  EXPECT_EQ(refused.output, "");
  EXPECT_TRUE(refused.errors.starts_with(
      "qav40: option '--check' takes no other argument\nUsage: qav40"))
      << refused.errors;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "DIR1.HED"));
}

// What Notepad saves: "Unicode" (UTF-16 LE with its mark) and UTF-8 with
// LF line ends, in a folder whose name is no ASCII, named as the shell
// gives it. Names are read as code page 437 here, so the path prefix is
// converted like the rest.
TEST(WindowsProgramTest, FixConvertsTheFilesItsCommandLineNames) {
  using namespace std::literals;
  ScratchDir dir;
  const std::filesystem::path folder =
      dir.path() / std::filesystem::path(u8"B\u00fccher");
  std::filesystem::create_directory(folder);
  const std::string config =
      "\xFF\xFE"
      "1\0\r\0\n\0"
      "B\0\xFC\0\r\0\n\0"
      "\xDC\0\\\0\r\0\n\0"s;
  dir.Write("QAV.CFG", config);
  WriteFileBytes(folder / "DIR1",
                 "% \xC3\x9C"
                 "ber\nA.ZIP   1\n");
  const ChildRun run = RunRedirected(kProgram, dir.path(),
                                     {"--fix", "QAV.CFG",
                                      "B\xC3\xBC"
                                      "cher\\DIR1"});
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  EXPECT_EQ(run.output,
            "QAV.CFG: byte order mark dropped, 3 lines converted from UTF-16 "
            "LE; the bytes before kept in QAV.CFG.orig\n"
            "B\\xC3\\xBCcher\\DIR1: 2 line ends made CR LF, 1 line "
            "converted from UTF-8; the bytes before kept in "
            "B\\xC3\\xBCcher\\DIR1.orig\n");
  EXPECT_EQ(dir.Read("QAV.CFG"), "1\r\nB\x81\r\n\x9A\\\r\n");
  EXPECT_EQ(dir.Read("QAV.CFG.orig"), config);
  EXPECT_EQ(ReadFileBytes(folder / "DIR1"),
            "% \x9A"
            "ber\r\nA.ZIP   1\r\n");
  const ChildRun again =
      RunRedirected(kProgram, dir.path(), {"--fix", "QAV.CFG"});
  EXPECT_EQ(again.output,
            "QAV.CFG: nothing changed: already as a run reads it\n");
}

}  // namespace
}  // namespace qav
