// SPDX-License-Identifier: MIT
// The built qav40's command line: a lone --help or --version (or a form of
// --help such as -h or /?) is answered without a run and without touching a
// file or the screen, an unknown option, an option with another argument
// and an option written with one dash are refused the same way; any other
// command line is ignored.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/arguments.h"
#include "qav_version.h"
#include "tests/support/child_run.h"
#include "tests/support/posix_folder_snapshot.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace qav {
namespace {

const std::string kProgram = QAV40_PROGRAM;
const std::filesystem::path kExamples = QAV_EXAMPLES_DIR;

// A copy of the example whose files were last read long ago, so that a read
// would move their access times on whatever the mount's atime policy.
void CopyExampleReadLongAgo(const std::filesystem::path& folder) {
  std::filesystem::copy(kExamples, folder);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const timespec times[2] = {{946'684'800, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, entry.path().c_str(), times, 0), 0);
  }
}

// What a terminal shows of a text written with LF line ends.
std::string OnTerminalScreen(std::string text) {
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos;
       at += 2) {
    text.insert(at, 1, '\r');
  }
  return text;
}

TEST(LoneOptionTest, AnsweredOnATerminalWithNoFileTouchedAndNoClear) {
  const struct {
    std::string option;
    std::string answer;
  } kCases[] = {
      {"--version", std::string("qav40 ") + QAV_VERSION + "\n"},
      {"--help", UsageText()},
      {"-h", UsageText()},
      {"-?", UsageText()},
      {"/?", UsageText()},
      {"-help", UsageText()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.option);
    ScratchDir dir;
    CopyExampleReadLongAgo(dir.path());
    const FolderSnapshot before = SnapshotOf(dir.path());
    const TerminalRun run =
        RunOnTerminal(kProgram, dir.path(), 'x', KeyAction::kTypeKey,
                      OnTerminal::kBoth, {c.option});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.screen, OnTerminalScreen(c.answer));
    EXPECT_EQ(SnapshotOf(dir.path()), before);
  }
}

TEST(LoneOptionTest, AnsweredIntoARedirectedOutputWithNoFileTouched) {
  ScratchDir dir;
  CopyExampleReadLongAgo(dir.path());
  const FolderSnapshot before = SnapshotOf(dir.path());
  const ChildRun run = RunRedirected(kProgram, dir.path(), {"--version"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, std::string("qav40 ") + QAV_VERSION + "\n");
  EXPECT_EQ(SnapshotOf(dir.path()), before);
}

// An answer that never reached the user must not read as success.
TEST(LoneOptionTest, AnswerThatStandardOutputRefusesIsAFailure) {
  ScratchDir dir;
  std::filesystem::copy(kExamples, dir.path());
  for (const char* option : {"--help", "--version", "--check"}) {
    SCOPED_TRACE(option);
    // The shell is the machine's; the program starts through the build's
    // emulator, if any.
    ChildRequest request({"/bin/sh", "-c", "exec \"$@\" > /dev/full", "sh"},
                         dir.path());
    request.built_program = false;
    for (const std::string& word : EmulatorWords()) {
      request.command.push_back(word);
    }
    request.command.push_back(kProgram);
    request.command.push_back(option);
    const ChildRun run = RunChild(request);
    EXPECT_EQ(run.exit_status, 61);  // Disk full
    EXPECT_EQ(run.errors, "qav40: standard output: No space left on device\n");
  }
}

// A mistyped option, or an option given with another argument, must not make
// the real run that rewrites every header.
TEST(CommandLineTest, RefusedCommandLineTouchesNoFile) {
  const struct {
    ProgramArguments arguments;
    std::string line;
  } kCases[] = {
      {{"--chek"}, "qav40: unknown option '--chek'\n"},
      {{"--HELP"}, "qav40: unknown option '--HELP'\n"},
      {{"--check", "--verbose"}, "qav40: unknown option '--verbose'\n"},
      {{"x", "--"}, "qav40: unknown option '--'\n"},
      {{"--check", "DIR1"},
       "qav40: option '--check' takes no other argument\n"},
      {{"--check", "--check"},
       "qav40: option '--check' takes no other argument\n"},
      {{"--help", "please"},
       "qav40: option '--help' takes no other argument\n"},
      {{"-x", "--version"},
       "qav40: option '--version' takes no other argument\n"},
      {{"-check"}, "qav40: unknown option '-check': did you mean --check?\n"},
      {{"-version"},
       "qav40: unknown option '-version': did you mean --version?\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    ScratchDir dir;
    CopyExampleReadLongAgo(dir.path());
    const FolderSnapshot before = SnapshotOf(dir.path());
    const ChildRun run = RunRedirected(kProgram, dir.path(), c.arguments);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, c.line + UsageText());
    EXPECT_EQ(SnapshotOf(dir.path()), before);
  }
  // Bytes that are not printable ASCII are shown as \xHH.
  ScratchDir dir;
  const ChildRun run = RunRedirected(kProgram, dir.path(), {"--\x1b[2J"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_TRUE(run.errors.starts_with("qav40: unknown option '--\\x1B[2J'\n"))
      << run.errors;
}

TEST(CommandLineTest, AnyOtherCommandLineRunsAsWithoutArguments) {
  ScratchDir plain_dir;
  std::filesystem::copy(kExamples, plain_dir.path());
  const ChildRun plain = RunRedirected(kProgram, plain_dir.path());
  ASSERT_EQ(plain.exit_status, 0);
  ASSERT_NE(plain.output.find("DIR3.HED"), std::string::npos);
  const ProgramArguments kCommandLines[] = {{"-h", "x"}, {"DIR1"}, {"/chek"},
                                            {"-chek"},   {"-H"},   {""}};
  for (const ProgramArguments& arguments : kCommandLines) {
    SCOPED_TRACE(arguments[0]);
    ScratchDir dir;
    std::filesystem::copy(kExamples, dir.path());
    const ChildRun run = RunRedirected(kProgram, dir.path(), arguments);
    EXPECT_EQ(run.exit_status, plain.exit_status);
    EXPECT_EQ(run.output, plain.output);
    for (const char* header : {"DIR1.HED", "DIR2.HED", "DIR3.HED"}) {
      EXPECT_EQ(dir.Read(header), plain_dir.Read(header)) << header;
    }
  }
}

}  // namespace
}  // namespace qav
