#include "failure/closing_steps.h"

#include <gtest/gtest.h>

#include "tests/support/fake_host.h"

namespace qav {
namespace {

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
  const Case cases[] = {
      // stdin  stdout  prompt
      {false,   false,  true},
      {true,    false,  false},
      {false,   true,   false},
      {true,    true,   false},
  };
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

// A host whose closing of one file fails once.
class FailingCloseHost final : public Host {
 public:
  FakeHost& base;
  explicit FailingCloseHost(FakeHost& b) : base(b) {}
  HostFile OpenForReading(std::string_view n) override {
    return base.OpenForReading(n);
  }
  HostFile OpenForWriting(std::string_view n) override {
    return base.OpenForWriting(n);
  }
  std::size_t ReadBlock(HostFile f, char* b, std::size_t s) override {
    return base.ReadBlock(f, b, s);
  }
  void CutToZeroLength(HostFile f) override { base.CutToZeroLength(f); }
  void StoreBlock(HostFile, const char*, std::size_t) override {
    RaiseFailure(FailureNumber::kDiskFull);
  }
  void Close(HostFile f) override { base.Close(f); }
  void Release(HostFile f) noexcept override { base.Release(f); }
  bool IsRedirected(StandardHandle h) override { return base.IsRedirected(h); }
  bool TerminalTakesUtf8() override { return true; }
  void WriteStandardOutput(std::string_view b) override {
    base.WriteStandardOutput(b);
  }
  void ClearTerminal() override {}
  void WaitForKey() override { base.WaitForKey(); }
  CalendarDate Today() override { return base.Today(); }
  std::uint32_t CodeOffset(std::uintptr_t a) override {
    return base.CodeOffset(a);
  }
};

TEST(ClosingStepsTest, AFailedCloseIsReportedDroppedAndDecidesTheStatus) {
  FakeHost base;
  base.files["IN"] = "x";
  FailingCloseHost host(base);
  LineFiles files(host);
  files.OpenInput(kInputFileNumber, "IN");
  files.OpenOutput(kOutputFileNumber, "OUT");
  files.WriteText(kOutputFileNumber, "held back");
  RunEnding ending(host, files);
  ending.Report(Failure(FailureNumber::kTypeMismatch, 0));
  EXPECT_EQ(ending.Finish(), 61);
  EXPECT_EQ(base.standard_output,
            "\r\nType mismatch in module QAV40    at address 1234:5678\r\n"
            "\r\nDisk full in module QAV40    at address 1234:5678\r\n");
  EXPECT_EQ(base.OpenCount(), 0u) << "every file closed";
}

}  // namespace
}  // namespace qav
