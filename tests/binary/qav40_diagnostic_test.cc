// The built qav40's diagnostic line: one line on standard error for each
// failure, naming the file, the line and the reason, written before the
// report, which stays on standard output as it was.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/binary/binary_run.h"
#include "tests/support/builders.h"
#include "tests/support/failures.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace qav {
namespace {

const std::string kProgram = QAV40_PROGRAM;

// A configuration of `count` directories whose listings lie under `path`.
std::string Config(int count, const std::string& path = "") {
  return ConfigFileText(
      std::to_string(count),
      std::vector<std::string>(static_cast<std::size_t>(count), "Directory"),
      path);
}

// An entry line with `size` in columns 15 to 21.
std::string Entry(const std::string& size) {
  return EntryLine("FILE.ZIP", size);
}

const std::string kListing = Entry("    100") + "   continued\r\n";

std::string Created(const std::string& name) {
  return "Creating & Updating  " + name + "\r\n";
}

enum class Way { kPlain, kUnlessRoot, kAsRootByFault, kOnlyAsRoot };

struct Case {
  const char* name;
  std::function<void(const ScratchDir&)> make;
  std::string console;  // standard output before the report
  const char* report;
  int status;
  std::string diagnostic;
  Way way = Way::kPlain;
};

std::vector<Case> Cases() {
  std::string past_limit;
  for (int i = 1; i <= 16; ++i) past_limit += kListing.substr(0, 35) + "\r\n";
  past_limit += std::string(32768, 'X') + "\r\n";
  // 32,768 entries, with a comment line after each of the first 16.
  std::string many;
  for (int i = 1; i <= 32768; ++i) {
    many += Entry("      1");
    if (i <= 16) many += "% comment\r\n";
  }
  return {
      {"missing listing",
       [](const ScratchDir& dir) {
         dir.Write("QAV.CFG", Config(2, "lists/"));
         std::filesystem::create_directory(dir.path() / "lists");
         dir.Write("lists/DIR1", kListing);
       },
       Created("lists/DIR1.HED"), "File not found", 53,
       "qav40: listing lists/DIR2: No such file or directory\n"},
      {"missing folder",
       [](const ScratchDir& dir) { dir.Write("QAV.CFG", Config(1, "gone/")); },
       "", "Path not found", 76,
       "qav40: listing gone/DIR1: No such file or directory\n"},
      {"missing configuration", [](const ScratchDir&) {}, "", "File not found",
       53,
       "qav40: QAV.CFG (looked for in \"{folder}\", the folder the program "
       "runs from): No such file or directory\n"},
      {"header that is a folder",
       [](const ScratchDir& dir) {
         dir.Write("QAV.CFG", Config(3));
         for (const char* name : {"DIR1", "DIR2", "DIR3"}) {
           dir.Write(name, kListing);
         }
         std::filesystem::create_directory(dir.path() / "DIR3.HED");
       },
       Created("DIR1.HED") + Created("DIR2.HED"), "Path/File access error", 75,
       "qav40: header DIR3.HED: Is a directory\n"},
      {"read-only header",
       [](const ScratchDir& dir) {
         dir.Write("QAV.CFG", Config(1));
         dir.Write("DIR1", kListing);
         dir.Write("DIR1.HED", "old header");
         std::filesystem::permissions(dir.path() / "DIR1.HED",
                                      std::filesystem::perms::owner_read);
       },
       "", "Path/File access error", 75,
       "qav40: header DIR1.HED: Permission denied\n", Way::kUnlessRoot},
      {"read-only header, refused to root",
       [](const ScratchDir& dir) {
         dir.Write("QAV.CFG", Config(1));
         dir.Write("DIR1", kListing);
         dir.Write("DIR1.HED", "old header");
       },
       "", "Path/File access error", 75,
       "qav40: header DIR1.HED: Permission denied\n", Way::kAsRootByFault},
      {"full disk",
       [](const ScratchDir& dir) {
         dir.Write("QAV.CFG", Config(1));
         dir.Write("DIR1", kListing);
         std::filesystem::create_symlink("/dev/full", dir.path() / "DIR1.HED");
       },
       Created("DIR1.HED"), "Disk full", 61,
       "qav40: header DIR1.HED: No space left on device\n"},
      {"header that is a FIFO no process reads",
       [](const ScratchDir& dir) {
         dir.Write("QAV.CFG", Config(2));
         dir.Write("DIR1", kListing);
         dir.Write("DIR2", kListing);
         ::mkfifo((dir / "DIR2.HED").c_str(), 0666);
       },
       Created("DIR1.HED"), "Device unavailable", 68,
       "qav40: header DIR2.HED: a FIFO that no process has open for reading: "
       "not waited for\n"},
      {"header that is a link of another user's, to no file yet",
       [](const ScratchDir& dir) {
         dir.Write("QAV.CFG", Config(1));
         dir.Write("DIR1", kListing);
         ::chmod(dir.path().c_str(), 0775);
         std::filesystem::create_symlink(dir / "planted", dir / "dir1.hed");
         const passwd* nobody = ::getpwnam("nobody");
         if (nobody == nullptr) return;
         if (::lchown((dir / "dir1.hed").c_str(), nobody->pw_uid,
                      nobody->pw_gid) != 0) {
           return;
         }
       },
       "", "Path/File access error", 75,
       "qav40: header DIR1.HED: symbolic link not followed: it is owned by "
       "user 65534, who is neither the user the run runs as nor the owner of "
       "its folder\n",
       Way::kOnlyAsRoot},
      {"unmapped drive",
       [](const ScratchDir& dir) {
         dir.Write("QAV.CFG", Config(1, "C:\\LISTS\\"));
       },
       "", "Device unavailable", 68,
       "qav40: listing C:\\LISTS\\DIR1: drive C: is not mapped; set "
       "QAV40_DRIVE_C\n"},
      {"count 102",
       [](const ScratchDir& dir) { dir.Write("QAV.CFG", Config(102)); }, "",
       "Subscript out of range", 9,
       "qav40: QAV.CFG line 1: directory count 102 is above 101\n"},
      {"size column with a bad type mark",
       [](const ScratchDir& dir) {
         dir.Write("QAV.CFG", Config(1, "lists/"));
         std::filesystem::create_directory(dir.path() / "lists");
         dir.Write("lists/DIR1", kListing + kListing + Entry(" 70000%"));
       },
       "", "Type mismatch", 13,
       "qav40: lists/DIR1 line 5: size column \" 70000%\" is not a whole "
       "number that fits\n"},
      {"line past the limit",
       [past_limit](const ScratchDir& dir) {
         dir.Write("QAV.CFG", Config(1));
         dir.Write("DIR1", past_limit);
       },
       "", "Out of string space", 14,
       "qav40: DIR1 line 17: line longer than 32767 bytes\n"},
      {"the 32,768th entry",
       [many](const ScratchDir& dir) {
         dir.Write("QAV.CFG", Config(2));
         dir.Write("DIR1", kListing);
         dir.Write("DIR2", many);
       },
       Created("DIR1.HED"), "Overflow", 6,
       "qav40: DIR2 line 32784: more than 32767 entries\n"},
  };
}

// `diagnostic` with "{folder}" standing for the folder the run ran from.
std::string WithFolder(std::string diagnostic, const std::string& folder) {
  const std::string mark = "{folder}";
  const std::size_t at = diagnostic.find(mark);
  if (at != std::string::npos) diagnostic.replace(at, mark.size(), folder);
  return diagnostic;
}

TEST(DiagnosticTest, EachFailureNamesItsFileLineAndReasonBeforeTheReport) {
  ::unsetenv("QAV40_DRIVE_C");
  const bool root = ::geteuid() == 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    if (c.way == Way::kUnlessRoot && root) continue;   // root may write it
    if (c.way == Way::kOnlyAsRoot && !root) continue;  // gives a link away
    ScratchDir dir;
    c.make(dir);
    // Root may write any file: the refusals a read-only header meets (the
    // access check, then the open in place) are made by the calls.
    const ChildRun run =
        c.way == Way::kAsRootByFault
            ? binary::RunWithFault(dir.path(),
                                   {"access,open", 1, EACCES, "DIR1.HED"})
            : RunRedirected(kProgram, dir.path());
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(MaskedReports(run.output),
              c.console + ReportLine(c.report, "SSSS:OOOO"));
    EXPECT_EQ(run.errors, WithFolder(c.diagnostic, dir.path().string()));
    EXPECT_FALSE(dir.Exists("planted")) << "nothing created behind a link";
  }
}

TEST(DiagnosticTest, ANormalRunLeavesStandardErrorEmpty) {
  ScratchDir dir;
  dir.Write("QAV.CFG", Config(2));
  dir.Write("DIR1", kListing);
  dir.Write("DIR2", kListing);
  const ChildRun run = RunRedirected(kProgram, dir.path());
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, Created("DIR1.HED") + Created("DIR2.HED"));
  EXPECT_EQ(run.errors, "");
}

// Bytes of the configuration can never reach the terminal as control bytes.
TEST(DiagnosticTest, ControlBytesOfANameAreShownAsHex) {
  ScratchDir dir;
  dir.Write("QAV.CFG", Config(1, "a\x01\x1b[2J\x7f\xe9/"));
  const ChildRun run = RunRedirected(kProgram, dir.path());
  EXPECT_EQ(run.exit_status, 76);
  EXPECT_EQ(run.errors,
            "qav40: listing a\\x01\\x1B[2J\\x7F\\xE9/DIR1: No such file or "
            "directory\n");
}

// A failure while standard error cannot be written still ends with the
// report and the status.
TEST(DiagnosticTest, AClosedStandardErrorLosesOnlyTheDiagnostic) {
  ScratchDir dir;  // no QAV.CFG
  const ChildRun run = RunWithHandleClosed(kProgram, dir.path(), 2);
  EXPECT_EQ(run.exit_status, 53);
  EXPECT_EQ(MaskedReports(run.output),
            ReportLine("File not found", "SSSS:OOOO"));
}

}  // namespace
}  // namespace qav
