// SPDX-License-Identifier: MIT
// The built qav40 on a pseudo-terminal: the closing prompt after a failure,
// the key that ends it, and the terminal settings put back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/child_run.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace qav {
namespace {

// Runs the program on a pseudo-terminal in a fresh folder, then checks the captured screen, the
// exit status and whether echo is back on. Leaving out QAV.CFG is the quickest way to a failure:
// the run ends with status 53 and, with input and output both on the terminal, waits at the
// closing prompt. The last test supplies a configuration and a listing to show that a successful
// run never prompts.
const std::string kProgram = QAV40_PROGRAM;
// ANSI sequences: cursor to the top left, then erase the whole display.
const std::string kClear = "\x1b[H\x1b[2J";

TEST(TerminalTest, FailureShowsThePromptAndAKeyEndsTheRun) {
  ScratchDir dir;  // no QAV.CFG
  const TerminalRun run = RunOnTerminal(kProgram, dir.path(), 'x');
  EXPECT_TRUE(run.prompt_seen);
  EXPECT_EQ(run.exit_status, 53);
  EXPECT_TRUE(run.echo_restored);
  const std::size_t report =
      run.screen.find("\r\nFile not found in module QAV40    at address ");
  EXPECT_EQ(run.screen.find(kClear), 0u) << run.screen;
  EXPECT_NE(report, std::string::npos) << run.screen;
  // Searching from the report's position makes the order part of the check: a prompt printed
  // before the report does not count.
  EXPECT_NE(
      run.screen.find("\r\n\r\nHit any key to return to system\r\n", report),
      std::string::npos)
      << run.screen;
  EXPECT_EQ(run.screen.find('x'), std::string::npos) << "key not echoed";
}

// The lines `log` holds that the trace shim wrote for standard output and
// for the terminal's settings, in order.
std::vector<std::string> OutputAndSettings(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = log.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string line = log.substr(start, end - start);
    if (line.starts_with("write 1 ") || line.starts_with("tcsetattr ")) {
      lines.push_back(line);
    }
  }
  return lines;
}

// After the key, the last line end is written before the terminal's
// settings are put back, and they are put back only once it has been sent
// on: the program leads its session, and as it exits the terminal may be
// hung up, losing what it has not sent.
TEST(TerminalTest, TheLastLineEndGoesOutBeforeTheTerminalIsPutBack) {
  ScratchDir dir;
  ScratchDir logs;
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string preload =
      EmulatorWords().empty() ? "LD_PRELOAD=" : "QEMU_SET_ENV=LD_PRELOAD=";
  const TerminalRun run = RunOnTerminal(
      kProgram, dir.path(), 'x', KeyAction::kTypeKey, OnTerminal::kBoth, {},
      {preload + QAV_TERMINAL_TRACE_SHIM, "QAV_TRACE_LOG=" + (logs / "trace"),
       "ASAN_OPTIONS=" + std::string(asan == nullptr ? "" : asan) +
           ":verify_asan_link_order=0"});
  EXPECT_EQ(run.exit_status, 53);
  EXPECT_TRUE(run.screen.ends_with("Hit any key to return to system\r\n"))
      << run.screen;
  const std::vector<std::string> lines = OutputAndSettings(logs.Read("trace"));
  const std::vector<std::string> closing = {
      "write 1 Hit any key to return to system",
      "tcsetattr 0 TCSANOW",  // no echo, one key at a time
      "write 1 \\x0D\\x0A",
      "tcsetattr 0 TCSADRAIN",
  };
  ASSERT_GE(lines.size(), closing.size()) << logs.Read("trace");
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()), closing)
      << logs.Read("trace");
}

TEST(TerminalTest, CtrlCAtThePromptIsAKeyAndLeavesEchoOn) {
  ScratchDir dir;
  // Byte 3 is what Ctrl-C sends. Status 53 shows it was read as a key: taken as an interrupt, it
  // would have replaced the failure's own status.
  const TerminalRun run = RunOnTerminal(kProgram, dir.path(), '\x03');
  EXPECT_EQ(run.exit_status, 53);
  EXPECT_TRUE(run.echo_restored);
}

TEST(TerminalTest, TerminateSignalWhileWaitingPutsTheTerminalBack) {
  ScratchDir dir;
  const TerminalRun run =
      RunOnTerminal(kProgram, dir.path(), 0, KeyAction::kSendTerminate);
  EXPECT_TRUE(run.prompt_seen);
  // The shell convention for an end by signal: 128 plus SIGTERM's 15, so 143 rather than the
  // failure's 53.
  EXPECT_EQ(run.exit_status, 128 + 15);
  EXPECT_TRUE(run.echo_restored);
}

// The diagnostic line of a run in `folder` with no QAV.CFG, on standard
// error, the terminal here, with the LF the terminal shows as CR LF.
std::string MissingConfigDiagnostic(const ScratchDir& folder) {
  return "qav40: QAV.CFG (looked for in \"" + folder.path().string() +
         "\", the folder the program runs from): No such file or directory\r\n";
}

TEST(TerminalTest, FailureWritesTheDiagnosticJustBeforeTheReport) {
  ScratchDir dir;  // no QAV.CFG
  const TerminalRun run = RunOnTerminal(kProgram, dir.path(), 'x');
  EXPECT_EQ(run.exit_status, 53);
  // One joined string found at position 0 proves that nothing comes between the clear, the
  // diagnostic and the report. It stops before the address, which may differ between builds.
  EXPECT_EQ(run.screen.find(kClear + MissingConfigDiagnostic(dir) +
                            "\r\nFile not found in module QAV40    at "),
            0u)
      << run.screen;
}

TEST(TerminalTest, NoPromptWhenEitherHandleIsRedirected) {
  const std::string report =
      "\r\nFile not found in module QAV40    at address ";
  {
    SCOPED_TRACE("standard input redirected");
    ScratchDir dir;
    const TerminalRun run =
        RunOnTerminal(kProgram, dir.path(), 'x', KeyAction::kTypeKey,
                      OnTerminal::kOutputOnly);
    EXPECT_FALSE(run.prompt_seen);
    EXPECT_EQ(run.exit_status, 53);
    EXPECT_EQ(run.screen.find(kClear + MissingConfigDiagnostic(dir) + report),
              0u)
        << run.screen;
  }
  {
    SCOPED_TRACE("standard output redirected");
    ScratchDir dir;
    const TerminalRun run = RunOnTerminal(
        kProgram, dir.path(), 'x', KeyAction::kTypeKey, OnTerminal::kInputOnly);
    EXPECT_FALSE(run.prompt_seen);
    EXPECT_EQ(run.exit_status, 53);
    EXPECT_EQ(run.screen, kClear + MissingConfigDiagnostic(dir))
        << "cleared through the terminal, the diagnostic on standard error";
    // Position 0 also shows that the clear sequence did not go into the redirected output.
    EXPECT_EQ(dir.Read("stdout.bytes").find(report), 0u);
  }
}

TEST(TerminalTest, NormalRunShowsHeadersAndNoPrompt) {
  ScratchDir dir;
  dir.Write("QAV.CFG", "1\r\nUtilities\r\n\r\nT1\r\nT2\r\n");
  dir.Write("DIR1", "A.ZIP          10\r\n");
  const TerminalRun run = RunOnTerminal(kProgram, dir.path(), 'x');
  EXPECT_FALSE(run.prompt_seen);
  EXPECT_EQ(run.exit_status, 0);
  // Comparing the whole screen rules out any diagnostic, report or prompt after the header line.
  EXPECT_EQ(run.screen, kClear + "Creating & Updating  DIR1.HED\r\n");
}

}  // namespace
}  // namespace qav
