// SPDX-License-Identifier: MIT
// The program against an in-memory host, which records every file the run
// opened, so "later directories untouched" is checked directly.
#include "app/program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "app/check_run.h"
#include "header/header_template.h"
#include "platform/host_errors.h"
#include "tests/support/builders.h"
#include "tests/support/failures.h"
#include "tests/support/fake_host.h"
#include "tests/support/faulty_host.h"
#include "tests/support/forwarding_host.h"
#include "tests/support/native_error_code.h"
#include "textio/text_limits.h"

namespace qav {
namespace {

const std::string kConfig =
    ConfigFileText("3", {"One", "Two", "Three"}, "", "Title one", "Title two");

TEST(RunSequenceTest, ClearsThenScansComposesAndWritesEachDirectoryInOrder) {
  FakeHost host = WithListings(kConfig);
  EXPECT_EQ(RunProgram(host), 0);
  EXPECT_EQ(host.terminal_clears, 1);
  EXPECT_EQ(host.opened,
            (std::vector<std::string>{
                "read QAV.CFG", "read DIR1", "write DIR1.HED", "read DIR2",
                "write DIR2.HED", "read DIR3", "write DIR3.HED"}));
  EXPECT_EQ(host.standard_output,
            "Creating & Updating  DIR1.HED\r\n"
            "Creating & Updating  DIR2.HED\r\n"
            "Creating & Updating  DIR3.HED\r\n");
  EXPECT_EQ(host.OpenCount(), 0u);
}

TEST(RunSequenceTest, AFailureStopsBeforeTheNextDirectory) {
  FakeHost host;
  host.files["QAV.CFG"] = kConfig;
  host.files["DIR1"] = "A.ZIP         100\r\n";
  host.files["DIR3"] = "C.ZIP         300\r\n";
  host.files["DIR3.HED"] = "old";
  EXPECT_EQ(RunProgram(host), 53);
  EXPECT_EQ(host.opened,
            (std::vector<std::string>{"read QAV.CFG", "read DIR1",
                                      "write DIR1.HED", "read DIR2"}));
  EXPECT_EQ(host.files["DIR3.HED"], "old");
  EXPECT_EQ(host.files.count("DIR2.HED"), 0u);
  EXPECT_EQ(host.files["DIR1.HED"].size(), kHeaderFileBytes);
  EXPECT_EQ(host.standard_output,
            "Creating & Updating  DIR1.HED\r\n" + ReportLine("File not found"));
}

TEST(RunSequenceTest, NoDirectoriesClearsTheScreenAndWritesNothing) {
  FakeHost host;
  host.files["QAV.CFG"] = "0\r\n";
  EXPECT_EQ(RunProgram(host), 0);
  EXPECT_EQ(host.terminal_clears, 1);
  EXPECT_EQ(host.opened, std::vector<std::string>{"read QAV.CFG"});
  EXPECT_EQ(host.standard_output, "");
}

// A host whose clock moves one day on at every reading.
class TickingClockHost final : public ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  CalendarDate Today() override { return {1999, 12, 30 + readings_++}; }

 private:
  int readings_ = 0;
};

TEST(RunSequenceTest, ReadsTheHostDateForEveryHeader) {
  FakeHost base;
  base.files["QAV.CFG"] = "2\r\nOne\r\nTwo\r\n";
  for (const char* name : {"DIR1", "DIR2"}) base.files[name] = "";
  TickingClockHost host(base);
  EXPECT_EQ(RunProgram(host), 0);
  EXPECT_NE(base.files["DIR1.HED"].find("12-30-1999"), std::string::npos);
  EXPECT_NE(base.files["DIR2.HED"].find("12-31-1999"), std::string::npos);
}

// Which directory a file name belongs to: 2 for "DIR2" and "DIR2.HED".
int DirectoryOf(const std::string& opened) {
  const std::size_t at = opened.find("DIR");
  return at == std::string::npos ? 0 : std::stoi(opened.substr(at + 3));
}

// The host errors a file system gives most.
constexpr int kRefusals[] = {ENOENT, EACCES, EISDIR, ENOSPC,
                             EIO,    EROFS,  EMFILE, EBUSY};

// Every host file operation of a good run is refused in turn, with each of
// the host errors a file system gives most. Each run must end with the
// failure the errno table gives that refusal (its report and status), every
// file closed, the headers before the failing directory complete and those
// after untouched.
TEST(RunSequenceTest, AFailureAtAnyFileOperationLosesNothingFinished) {
  const std::string listing = "A.ZIP         100\r\n   more\r\n";
  FakeHost clean = WithListings(kConfig, listing);
  FaultyHost counting(clean);
  ASSERT_EQ(RunProgram(counting), 0);
  for (int op = 0; op < kFileOperationCount; ++op) {
    const auto operation = static_cast<FileOperation>(op);
    for (int call = 1; call <= counting.Calls(operation); ++call) {
      for (const int error_number : kRefusals) {
        // The host's own code for the refusal, which the faulty host raises.
        const int native = NativeErrorCode(error_number);
        SCOPED_TRACE("operation " + std::to_string(op) + ", call " +
                     std::to_string(call) + ", " + HostErrorText(native));
        FakeHost base = WithListings(kConfig, listing);
        FaultyHost host(base);
        host.FailCall(operation, call, error_number);
        const FailureNumber expected =
            FailureFor(HostOperationOf(operation), native);
        EXPECT_EQ(RunProgram(host), static_cast<int>(expected));
        EXPECT_NE(base.standard_output.find(std::string(FailureText(expected)) +
                                            " in module QAV40"),
                  std::string::npos);
        // One diagnostic line, with the host's text for the refusal.
        const std::string& diagnostic = base.standard_error;
        EXPECT_TRUE(diagnostic.starts_with("qav40: ") &&
                    diagnostic.ends_with(": " + HostErrorText(native) + "\n") &&
                    diagnostic.find('\n') == diagnostic.size() - 1)
            << diagnostic;
        EXPECT_EQ(base.OpenCount(), 0u);
        const int failed_at =
            base.opened.empty() ? 0 : DirectoryOf(base.opened.back());
        for (int n = 1; n <= 3; ++n) {
          const std::string header = "DIR" + std::to_string(n) + ".HED";
          if (n < failed_at) {
            EXPECT_EQ(base.files[header], clean.files[header]);
          } else if (n > failed_at) {
            EXPECT_EQ(base.files.count(header), 0u) << header;
          }
        }
      }
    }
  }
}

const std::string kPrompt = "\r\nHit any key to return to system";

TEST(EndRunTest, NormalEndHasNoTextNoPromptAndStatusZero) {
  FakeHost host;
  host.stdin_redirected = host.stdout_redirected = false;
  LineFiles files(host);
  EXPECT_EQ(EndRun(host, files, std::nullopt), 0);
  EXPECT_EQ(host.standard_output, "");
  EXPECT_EQ(host.keys_waited, 0);
}

TEST(EndRunTest, PromptOnlyWhenNeitherHandleIsRedirected) {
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
  const std::string report = ReportLine("File not found");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stdin_redirected) +
                 std::to_string(c.stdout_redirected));
    FakeHost host;
    host.stdin_redirected = c.stdin_redirected;
    host.stdout_redirected = c.stdout_redirected;
    LineFiles files(host);
    EXPECT_EQ(EndRun(host, files, Failure(FailureNumber::kFileNotFound, 0)),
              53);
    EXPECT_EQ(host.standard_output,
              c.prompt ? report + kPrompt + "\r\n" : report);
    EXPECT_EQ(host.keys_waited, c.prompt ? 1 : 0);
  }
}

TEST(EndRunTest, AFailedCloseIsReportedDroppedAndDecidesTheStatus) {
  FakeHost base;
  base.files["IN"] = "x";
  FaultyHost host(base);
  host.FailCall(FileOperation::kStoreBlock, 1, ENOSPC);
  LineFiles files(host);
  files.OpenInput(kInputFileNumber, "IN");
  files.OpenOutput(kOutputFileNumber, "OUT");
  files.WriteText(kOutputFileNumber, "held back");
  EXPECT_EQ(EndRun(host, files, Failure(FailureNumber::kTypeMismatch, 0)), 61);
  EXPECT_EQ(base.standard_output,
            ReportLine("Type mismatch") + ReportLine("Disk full"));
  EXPECT_EQ(base.OpenCount(), 0u) << "every file closed";
  // Each report has its diagnostic line just before it; the failed close
  // names the file as it was opened.
  EXPECT_EQ(base.both_streams,
            "qav40: Type mismatch\n" + ReportLine("Type mismatch") +
                "qav40: OUT: " + HostErrorText(NativeErrorCode(ENOSPC)) + "\n" +
                ReportLine("Disk full"));
}

// The whole run: one diagnostic line per failure on standard error, just
// before the report; nothing there after a normal run.
TEST(RunProgramTest, OneDiagnosticLineJustBeforeTheReport) {
  const std::string listing = "A.ZIP         100\r\n   more\r\n";
  struct Case {
    const char* name;
    std::string dir2;
    int status;
    std::string diagnostic;
  };
  const Case cases[] = {
      {"normal", listing, 0, ""},
      {"bad size column", listing + "B.ZIP           1.5%\r\n", 13,
       "qav40: DIR2 line 3: size column \"  1.5%\" is not a whole number "
       "that fits\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host = WithListings(kConfig, listing);
    host.files["DIR2"] = c.dir2;
    EXPECT_EQ(RunProgram(host), c.status);
    EXPECT_EQ(host.standard_error, c.diagnostic);
    const std::size_t report = host.standard_output.find("\r\n\r\n");
    if (c.status != 0) {
      ASSERT_NE(report, std::string::npos);
      EXPECT_EQ(host.both_streams, host.standard_output.substr(0, report + 2) +
                                       c.diagnostic +
                                       host.standard_output.substr(report + 2));
    }
  }
}

// A host refusal in the middle of writing a header names the header.
TEST(RunProgramTest, ARefusedHeaderWriteNamesTheHeader) {
  FakeHost base = WithListings(kConfig);
  FaultyHost host(base);
  host.FailCall(FileOperation::kStoreBlock, 2, EIO);
  EXPECT_EQ(RunProgram(host), 57);
  EXPECT_EQ(
      base.standard_error,
      "qav40: header DIR2.HED: " + HostErrorText(NativeErrorCode(EIO)) + "\n");
}

// A host whose reading, storing or closing runs out of memory, as a call
// that takes room may.
class MemoryShortHost final : public ForwardingHost {
 public:
  enum class Call { kRead, kStore, kClose };
  MemoryShortHost(Host& target, Call call)
      : ForwardingHost(target), call_(call) {}
  std::size_t ReadBlock(HostFile file, char* buffer,
                        std::size_t size) override {
    if (call_ == Call::kRead) throw std::bad_alloc();
    return ForwardingHost::ReadBlock(file, buffer, size);
  }
  void StoreBlock(HostFile file, const char* data, std::size_t size) override {
    if (call_ == Call::kStore) throw std::bad_alloc();
    ForwardingHost::StoreBlock(file, data, size);
  }
  void Close(HostFile file) override {
    if (call_ == Call::kClose) throw std::bad_alloc();
    ForwardingHost::Close(file);
  }

 private:
  Call call_;
};

// Running out of memory anywhere in a run is failure 7, whatever took it.
TEST(RunProgramTest, MemoryRunningOutIsOutOfMemory) {
  using Call = MemoryShortHost::Call;
  for (const Call call : {Call::kRead, Call::kStore, Call::kClose}) {
    SCOPED_TRACE(static_cast<int>(call));
    FakeHost base = WithListings(kConfig);
    MemoryShortHost host(base, call);
    EXPECT_EQ(RunProgram(host), 7);
    EXPECT_NE(base.standard_output.find(ReportLine("Out of memory")),
              std::string::npos)
        << base.standard_output;
    EXPECT_EQ(base.standard_error.substr(0, 20), "qav40: Out of memory")
        << base.standard_error;
  }
}

// A close that runs out of memory while the files of a failed run are
// closed is reported, as any failed close is, and ends the run in order.
TEST(EndRunTest, MemoryRunningOutAtAClosingIsReported) {
  FakeHost base = WithListings(kConfig);
  FaultyHost faulty(base);
  faulty.FailCall(FileOperation::kReadBlock, 2, EIO);
  MemoryShortHost host(faulty, MemoryShortHost::Call::kClose);
  EXPECT_EQ(RunProgram(host), 7);
  EXPECT_EQ(
      Masked(base.standard_output),
      Masked(ReportLine("Device I/O error") + ReportLine("Out of memory")));
}

// The dry run's warnings for the files of `host`, each as a run writes it
// for the file `what`: the rows below a warning follow it on its line.
std::vector<std::string> DryRunWarningsAsRunLines(FakeHost host,
                                                  const std::string& what) {
  RunCheck(host);
  std::vector<std::string> lines;
  const std::string kWarning = "        warning: ";
  const std::string kRow = "            ";
  std::istringstream report(host.standard_output);
  for (std::string line; std::getline(report, line);) {
    if (line.starts_with(kWarning)) {
      lines.push_back("qav40: warning: " + what + ": " +
                      line.substr(kWarning.size()));
    } else if (line.starts_with(kRow) && !lines.empty()) {
      lines.back() += "; " + line.substr(kRow.size());
    }
  }
  for (std::string& line : lines) line += "\n";
  return lines;
}

// What a run reads otherwise than its writer meant is named on standard
// error, in the dry run's words, one line a file and a kind; the headers,
// the console and the status are those of a run that names nothing.
TEST(RunWarningsTest, EachTrapIsNamedInTheDryRunsWords) {
  const std::string kFine = "A.ZIP         100\r\n";
  const struct {
    const char* what;
    std::string config;
    std::string dir2;
    std::string named;  // the file the warnings are for
    int warnings;
  } kCases[] = {
      {"well-formed files", kConfig, kFine, "", 0},
      {"LF alone", kConfig, "A.ZIP         100\nB.ZIP         200\n",
       "listing DIR2", 1},
      {"LF alone among CR LF: an entry lost", kConfig,
       "A.ZIP         100\r\nB.ZIP         200\nC.ZIP         9\r\n",
       "listing DIR2", 1},
      {"a byte order mark", kConfig, "\xEF\xBB\xBF% files\r\n" + kFine,
       "listing DIR2", 1},
      {"a 1Ah before the last line", kConfig,
       kFine + "\x1A" + "B.ZIP         200\r\n", "listing DIR2", 1},
      {"misaligned size columns", kConfig,
       kFine + "B.ZIP          2000000\r\nC.ZIP      1,234\r\n", "listing DIR2",
       1},
      {"UTF-8 before the size column", kConfig,
       "M\xC3\x9CSIK.MOD       10240\r\n", "listing DIR2", 2},
      {"sizes wholly outside their column", kConfig,
       kFine + "ONE.ZIP              5 01-02-93\r\n" +
           "TWO.ZIP     12        01-02-93\r\n",
       "listing DIR2", 1},
      {"a listing saved as UTF-16", kConfig,
       Utf16Text(u8"A.ZIP         100\r\n", false), "listing DIR2", 1},
      {"Windows-1252 text in QAV.CFG",
       ConfigFileText("3", {"Biblioth\xE8que", "Two", "Three"}, "", "Title one",
                      "Title two"),
       kFine, "QAV.CFG", 1},
      {"UTF-8 in QAV.CFG",
       ConfigFileText("3", {"One \xE2\x80\x93 two", "Two", "Three"}, "",
                      "Title one", "Title two"),
       kFine, "QAV.CFG", 1},
      {"QAV.CFG of LF alone and CR LF",
       kConfig.substr(0, kConfig.size() - 2) + "\nnote\r\n", kFine, "QAV.CFG",
       1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    host.files["QAV.CFG"] = c.config;
    host.files["DIR1"] = host.files["DIR3"] = kFine;
    host.files["DIR2"] = c.dir2;
    FakeHost dry = host;
    std::vector<std::string> expected;
    if (!c.named.empty()) expected = DryRunWarningsAsRunLines(dry, c.named);
    if (c.named == "QAV.CFG") {
      // Only the traps: the dry run also warns of the lines' roles.
      expected.resize(static_cast<std::size_t>(c.warnings));
    }
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.warnings));
    FakeHost clean = host;
    clean.files["DIR2"] = kFine;
    const int clean_status = RunProgram(clean);

    EXPECT_EQ(RunProgram(host), clean_status);
    std::string lines;
    for (const std::string& line : expected) lines += line;
    EXPECT_EQ(host.standard_error, lines);
    EXPECT_EQ(host.standard_output, clean.standard_output);
    EXPECT_EQ(host.files["DIR1.HED"], clean.files["DIR1.HED"]);
  }
}

// A failure after a warning: its diagnostic line stays the last.
TEST(RunWarningsTest, AFailuresDiagnosticStaysTheLastLine) {
  FakeHost host;
  host.files["QAV.CFG"] = kConfig;
  host.files["DIR1"] = "A.ZIP         100\nB.ZIP         200\n";
  EXPECT_EQ(RunProgram(host), 53);
  const std::string diagnostic = "qav40: listing DIR2: File not found\n";
  ASSERT_TRUE(host.standard_error.ends_with(diagnostic)) << host.standard_error;
  EXPECT_TRUE(host.standard_error.starts_with(
      "qav40: warning: listing DIR1: its lines end in LF alone"));
  EXPECT_EQ(
      std::count(host.standard_error.begin(), host.standard_error.end(), '\n'),
      2);
}

// A run that fails in a listing first warns of what it read of it, up to
// the line it failed at, as an editor numbers lines: the LF alone of line
// 1 and the byte order mark, not the UTF-8 of the line after the failure.
TEST(RunWarningsTest, AFailureInAListingComesAfterTheWarningsOfWhatWasRead) {
  FakeHost host;
  host.files["QAV.CFG"] = kConfig;
  host.files["DIR1"] = kOneEntryListing;
  host.files["DIR2"] =
      "\xEF\xBB\xBF% files\nB.ZIP         100\r\nC.ZIP         1.5%\r\n"
      "D\xC3\x9C.ZIP        5\r\n";
  EXPECT_EQ(RunProgram(host), 13);
  EXPECT_EQ(host.standard_error,
            "qav40: warning: listing DIR2: 1 of its 3 lines end in LF alone "
            "among lines that end in CR LF, so a run reads each with the line "
            "after it, 2 lines in all, and an entry read so is lost; write CR "
            "LF line ends: qav40 --fix 'DIR2'\n"
            "qav40: warning: listing DIR2: line 1 begins with a UTF-8 byte "
            "order mark (bytes EF BB BF), which a run reads as text of the "
            "line, so that line 1, no entry line without it (empty, or "
            "beginning with \"%\" or a blank), is counted as an entry; write "
            "the file without it: qav40 --fix 'DIR2'\n"
            "qav40: DIR2 line 3: size column \"1.5%\" is not a whole number "
            "that fits\n");
  EXPECT_EQ(host.OpenCount(), 0u);
  EXPECT_EQ(host.files.count("DIR2.HED"), 0u);
}

// A QAV.CFG that fails to be read warns of what was read of it too.
TEST(RunWarningsTest, AFailureInQAVCFGComesAfterTheWarningsOfWhatWasRead) {
  std::string config;
  while (config.size() <= kMaxTextBytes) config += "Description\n";
  FakeHost host;
  host.files["QAV.CFG"] = config;
  EXPECT_EQ(RunProgram(host), 14);
  EXPECT_TRUE(host.standard_error.starts_with(
      "qav40: warning: QAV.CFG: its lines end in LF alone, so a run reads "
      "them as one line, too long to read; write CR LF line ends: qav40 "
      "--fix 'QAV.CFG'\nqav40: QAV.CFG line 1: line longer than"))
      << host.standard_error;
  EXPECT_EQ(host.OpenCount(), 0u);
}

// A listing of LF line ends past the text room is one line too long to
// read: its diagnostic says why, after the warning that names the fix.
TEST(RunWarningsTest, ALineTooLongForItsLFLineEndsSaysWhy) {
  std::string listing;
  while (listing.size() <= kMaxTextBytes) listing += "A.ZIP         100\n";
  FakeHost host;
  host.files["QAV.CFG"] = kConfig;
  host.files["DIR1"] = listing;
  EXPECT_EQ(RunProgram(host), 14);
  EXPECT_EQ(host.standard_error,
            "qav40: warning: listing DIR1: its lines end in LF alone, so a "
            "run reads them as one line, too long to read; write CR LF line "
            "ends: qav40 --fix 'DIR1'\n"
            "qav40: DIR1 line 1: line longer than 32767 bytes: its lines end "
            "in LF alone, so they are read as one; write CR LF line ends "
            "(qav40 --check names the command)\n");
  EXPECT_EQ(host.OpenCount(), 0u);
}

}  // namespace
}  // namespace qav
