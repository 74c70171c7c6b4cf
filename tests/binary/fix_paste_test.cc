// SPDX-License-Identifier: MIT
// What a user does with a warning: pastes the command it ends in into the
// shell, as it stands. Over files written as editors write them today, the
// suggested commands make every file what a run reads as meant; a fix that
// is refused leaves every file as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/quoted_text.h"
#include "tests/support/builders.h"
#include "tests/support/child_run.h"
#include "tests/support/posix_folder_snapshot.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace qav {
namespace {

const std::string kProgram = QAV40_PROGRAM;

// The files of a folder by name, as bytes.
using Files = std::map<std::string, std::string>;

void WriteAll(const ScratchDir& dir, const Files& files) {
  for (const auto& [name, bytes] : files) {
    std::filesystem::create_directories(
        std::filesystem::path(dir / name).parent_path());
    dir.Write(name, bytes);
  }
}

// Where the shell word that begins at `at` of `text` ends: quoted parts
// ('...', \' between them, "$(printf '...')") one after another.
std::size_t ShellWordEnd(const std::string& text, std::size_t at) {
  while (at < text.size()) {
    if (text[at] == '\'') {
      at = text.find('\'', at + 1) + 1;
    } else if (text.compare(at, 2, "\\'") == 0) {
      at += 2;
    } else if (text.compare(at, 3, "\"$(") == 0) {
      at = text.find(")\"", at) + 2;
    } else {
      break;
    }
  }
  return at;
}

// The commands the warnings of a report (or of a run's standard error)
// end in, in their order: `qav40 --fix` with its options and the word of
// the path, and the whole command of the other fixes.
std::vector<std::string> SuggestedCommands(const std::string& report) {
  std::vector<std::string> commands;
  std::size_t at = 0;
  while ((at = report.find("warning: ", at)) != std::string::npos) {
    const std::size_t end = report.find('\n', at);
    const std::string warning = report.substr(at, end - at);
    at = end;
    if (const std::size_t tr = warning.find("tr -d ");
        tr != std::string::npos) {
      commands.push_back(warning.substr(tr));
      continue;
    }
    const std::size_t fix = warning.find("qav40 --fix ");
    if (fix == std::string::npos) continue;
    std::size_t word = fix + 12;
    if (warning.compare(word, 15, "--windows-1252 ") == 0) word += 15;
    commands.push_back(warning.substr(fix, ShellWordEnd(warning, word) - fix));
  }
  return commands;
}

// The folder that holds the built program as `qav40`: the build's own, or
// for a build run through an emulator one of a script that starts it so.
std::string ProgramFolder() {
  if (EmulatorWords().empty()) {
    return std::filesystem::path(kProgram).parent_path().string();
  }
  static const ScratchDir folder;
  std::string script = "#!/bin/sh\nexec";
  for (const std::string& word : EmulatorWords()) {
    script += " " + ShellQuoted(word);
  }
  folder.Write("qav40", script + " " + ShellQuoted(kProgram) + " \"$@\"\n");
  std::filesystem::permissions(folder / "qav40",
                               std::filesystem::perms::owner_all);
  return folder.path().string();
}

// Pastes `command` into sh in `dir`, the built program first on the path
// as an installed one is; gives the exit status.
int Paste(const ScratchDir& dir, const std::string& command) {
  const std::string bin = ProgramFolder();
  const std::string line = "cd '" + dir.path().string() + "' && PATH='" + bin +
                           "':\"$PATH\" sh -c " + ShellQuoted(command) +
                           " >/dev/null 2>&1";
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kTail = "  02-11-93  Sorts, by name\r\n";
const std::string kListing = "DSKSORT.ZIP     41236" + kTail +
                             "% comment\r\nZIPPER.ZIP     123456" + kTail;

// QAV.CFG of two directories in `prefix`, its descriptions in the bytes
// given.
std::string Config(const std::string& one, const std::string& two,
                   const std::string& prefix = "lists\\") {
  return ConfigFileText("2", {one, two}, prefix, "Riverside files", "Weekly");
}

struct PasteCase {
  const char* what;
  Files wrong;  // over the base folder
  Files right;  // the same folder written right in the first place
  std::string prefix = "lists/";  // where the listings lie
  std::string named = "";         // a word the first command must name
};

// Each fix suggested, pasted as it stands: the files are then right, the
// dry run warns of nothing and a run writes the headers of the files
// written right in the first place.
TEST(FixPasteTest, EachSuggestedCommandMakesTheFilesRight) {
  const std::u8string kText =
      u8"2\r\nB\u00FCcher und Caf\u00E9\r\nSpiele\r\nlists\\\r\n"
      u8"Riverside files\r\nWeekly\r\n@X1F\r\n@X2E\r\n@X3D\r\n@X4C\r\n"
      u8"@X5B\r\n";
  const std::string kUtf8(kText.begin(), kText.end());
  const std::string kRight = Config(
      "B\x81"
      "cher und Caf\x82",
      "Spiele");
  const std::string kBooks =
      "B\xC3\xBC"
      "cher/";
  const PasteCase kCases[] = {
      {"QAV.CFG saved as Notepad's \"Unicode\"",
       {{"QAV.CFG", Utf16Text(kText, false)}},
       {{"QAV.CFG", kRight}}},
      {"QAV.CFG saved as \"Unicode big endian\"",
       {{"QAV.CFG", Utf16Text(kText, true)}},
       {{"QAV.CFG", kRight}}},
      {"a listing in UTF-16 without a byte order mark",
       {{"lists/DIR2", Utf16Text(u8"A.ZIP         100\r\nB.ZIP         200\r\n",
                                 false, false)}},
       {{"lists/DIR2", "A.ZIP         100\r\nB.ZIP         200\r\n"}}},
      {"QAV.CFG saved as \"ANSI\"",
       {{"QAV.CFG", Config("B\xFC"
                           "cher und Caf\xE9",
                           "Spiele")}},
       {{"QAV.CFG", kRight}}},
      {"QAV.CFG in UTF-8 with a byte order mark",
       {{"QAV.CFG", "\xEF\xBB\xBF" + kUtf8}},
       {{"QAV.CFG", kRight}}},
      {"QAV.CFG in UTF-8 with LF line ends",
       {{"QAV.CFG",
         [&] {
           std::string lf = kUtf8;
           for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;)
             lf.erase(at, 1);
           return lf;
         }()}},
       {{"QAV.CFG", kRight}}},
      {"a listing in UTF-8: its size column moved",
       {{"lists/DIR1", "M\xC3\x9CSIK.MOD       10240" + kTail}},
       {{"lists/DIR1", "M\x9ASIK.MOD       10240" + kTail}}},
      {"a listing of LF alone, and one of mixed line ends",
       {{"lists/DIR1", "DSKSORT.ZIP     41236\nZIPPER.ZIP     123456\n"},
        {"lists/DIR2",
         "DSKSORT.ZIP     41236\r\nZIPPER.ZIP     123456\nA.ZIP   1\r\n"}},
       {{"lists/DIR1", "DSKSORT.ZIP     41236\r\nZIPPER.ZIP     123456\r\n"},
        {"lists/DIR2",
         "DSKSORT.ZIP     41236\r\nZIPPER.ZIP     123456\r\nA.ZIP   1\r\n"}}},
      {"a listing named in another case on disk",
       {{"lists/dir1", "DSKSORT.ZIP     41236\nZIPPER.ZIP     123456\n"}},
       {{"lists/dir1", "DSKSORT.ZIP     41236\r\nZIPPER.ZIP     123456\r\n"}},
       "lists/",
       "'lists/dir1'"},
      {"a path prefix of a UTF-8 folder, QAV.CFG in UTF-8",
       {{"QAV.CFG", Config("Caf\xC3\xA9", "Spiele",
                           "B\xC3\xBC"
                           "cher/")}},
       {{"QAV.CFG", Config("Caf\x82", "Spiele",
                           "B\xC3\xBC"
                           "cher/")}},
       kBooks},
      {"a 1Ah before the last line",
       {{"lists/DIR2",
         "A.ZIP         100\r\n\x1A"
         "B.ZIP         200\r\n"}},
       {{"lists/DIR2", "A.ZIP         100\r\nB.ZIP         200\r\n"}}},
  };
  for (const PasteCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string config_prefix =
        c.prefix == "lists/" ? "lists\\" : c.prefix;
    const Files base = {
        {"QAV.CFG", Config("Utilities", "Games", config_prefix)},
        {c.prefix + "DIR1", kListing},
        {c.prefix + "DIR2", kListing}};
    ScratchDir fixed;
    ScratchDir right;
    for (const ScratchDir* dir : {&fixed, &right}) {
      WriteAll(*dir, base);
      // A file named in another case on disk stands in for the other.
      if (c.wrong.contains("lists/dir1")) {
        std::filesystem::remove(*dir / "lists/DIR1");
      }
    }
    WriteAll(fixed, c.wrong);
    WriteAll(right, c.right);

    const ChildRun check = RunRedirected(kProgram, fixed.path(), {"--check"});
    const std::vector<std::string> commands = SuggestedCommands(check.output);
    ASSERT_FALSE(commands.empty()) << check.output;
    if (!c.named.empty()) {
      EXPECT_NE(commands.front().find(c.named), std::string::npos)
          << commands.front();
    }
    // A run suggests the same, on standard error.
    const ChildRun run = RunRedirected(kProgram, fixed.path());
    EXPECT_EQ(SuggestedCommands(run.errors), commands) << run.errors;
    for (const std::string& command : commands) {
      EXPECT_EQ(Paste(fixed, command), 0) << command;
    }
    for (const auto& [name, bytes] : c.right) {
      EXPECT_TRUE(fixed.Read(name) == bytes)
          << name << ": " << testing::PrintToString(fixed.Read(name));
    }
    const ChildRun after = RunRedirected(kProgram, fixed.path(), {"--check"});
    EXPECT_TRUE(after.output.ends_with("; no warnings\n")) << after.output;
    const ChildRun fixed_run = RunRedirected(kProgram, fixed.path());
    const ChildRun right_run = RunRedirected(kProgram, right.path());
    EXPECT_EQ(fixed_run.exit_status, 0);
    EXPECT_EQ(fixed_run.errors, "");
    for (const char* header : {"DIR1.HED", "DIR2.HED"}) {
      EXPECT_EQ(fixed.Read(c.prefix + header), right.Read(c.prefix + header))
          << header;
    }
  }
}

// A fix that the command refuses, a character code page 437 lacks, leaves
// every file of the folder byte for byte as it was.
TEST(FixPasteTest, ARefusedFixLeavesEveryFileAsItWas) {
  ScratchDir dir;
  WriteAll(dir, {{"QAV.CFG", Config("Smile \xF0\x9F\x98\x80", "Games")},
                 {"lists/DIR1", kListing},
                 {"lists/DIR2", kListing}});
  const ChildRun check = RunRedirected(kProgram, dir.path(), {"--check"});
  const std::vector<std::string> commands = SuggestedCommands(check.output);
  ASSERT_EQ(commands.size(), 1u) << check.output;
  const FolderSnapshot before = WithoutAccessTimes(SnapshotOf(dir.path()));
  EXPECT_NE(Paste(dir, commands.front()), 0);
  EXPECT_EQ(WithoutAccessTimes(SnapshotOf(dir.path())), before);
}

}  // namespace
}  // namespace qav
