/*
 * Runs RunEnding against in-memory hosts: a test may report a failure, then calls Finish and
 * checks the returned status, the text on standard output and the number of keys waited for. The
 * status is the number of the latest failure, whether reported beforehand or met while closing
 * files, and zero when there was none.
 */
#include "failure/closing_steps.h"

#include <gtest/gtest.h>

#include "tests/support/fake_host.h"
#include "tests/support/faulty_host.h"

namespace qav {
namespace {

// The failures in these tests are built with address 0, yet the report shows 1234:5678, so the
// printed address is not simply the one passed in.
const std::string kReport53 =
    "\r\nFile not found in module QAV40    at address 1234:5678\r\n";
const std::string kPrompt = "\r\nHit any key to return to system";

TEST(ClosingStepsTest, NormalEndHasNoTextNoPromptAndStatusZero) {
  FakeHost host;
  host.stdin_redirected = host.stdout_redirected = false;
  LineFiles files(host);
  RunEnding ending(host, files);
  EXPECT_EQ(ending.Finish(), 0);
  EXPECT_EQ(host.standard_output, "");
  EXPECT_EQ(host.keys_waited, 0);
}

TEST(ClosingStepsTest, PromptOnlyWhenNeitherHandleIsRedirected) {
  struct Case {
    bool stdin_redirected, stdout_redirected, prompt;
  };
  // clang-format off
  const Case cases[] = {
      // stdin  stdout  prompt
      {false,   false,  true},
      {true,    false,  false},
      {false,   true,   false},
      {true,    true,   false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stdin_redirected) +
                 std::to_string(c.stdout_redirected));
    FakeHost host;
    host.stdin_redirected = c.stdin_redirected;
    host.stdout_redirected = c.stdout_redirected;
    LineFiles files(host);
    RunEnding ending(host, files);
    ending.Report(Failure(FailureNumber::kFileNotFound, 0));
    EXPECT_EQ(ending.Finish(), 53);
    EXPECT_EQ(host.standard_output,
              c.prompt ? kReport53 + kPrompt + "\r\n" : kReport53);
    EXPECT_EQ(host.keys_waited, c.prompt ? 1 : 0);
  }
}

TEST(ClosingStepsTest, AFailedCloseIsReportedDroppedAndDecidesTheStatus) {
  FakeHost base;
  base.files["IN"] = "x";
  FaultyHost host(base);
  // The nine bytes written below stay buffered, so the first store happens when Finish closes OUT,
  // not inside WriteText.
  host.FailCall(FileOperation::kStoreBlock, 1, FailureNumber::kDiskFull);
  LineFiles files(host);
  files.OpenInput(kInputFileNumber, "IN");
  files.OpenOutput(kOutputFileNumber, "OUT");
  files.WriteText(kOutputFileNumber, "held back");
  RunEnding ending(host, files);
  ending.Report(Failure(FailureNumber::kTypeMismatch, 0));
  // 61 is the disk-full number; it replaces the 13 of the type mismatch reported earlier, although
  // both reports are printed.
  EXPECT_EQ(ending.Finish(), 61);
  EXPECT_EQ(base.standard_output,
            "\r\nType mismatch in module QAV40    at address 1234:5678\r\n"
            "\r\nDisk full in module QAV40    at address 1234:5678\r\n");
  EXPECT_EQ(base.OpenCount(), 0u) << "every file closed";
}

}  // namespace
}  // namespace qav
