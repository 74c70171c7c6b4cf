// The run sequence against an in-memory host, which records every file the
// run opened, so "later directories untouched" is checked directly.
#include "app/run_sequence.h"

#include <gtest/gtest.h>

#include "app/program.h"
#include "tests/support/expect_failure.h"
#include "tests/support/fake_host.h"
#include "tests/support/faulty_host.h"

namespace qav {
namespace {

const std::string kConfig =
    "3\r\nOne\r\nTwo\r\nThree\r\n\r\nTitle one\r\nTitle two\r\n"
    "@X1F\r\n@X2E\r\n@X3D\r\n@X4C\r\n@X5B\r\n";

TEST(RunSequenceTest, ClearsThenScansComposesAndWritesEachDirectoryInOrder) {
  FakeHost host;
  host.files["QAV.CFG"] = kConfig;
  for (const char* name : {"DIR1", "DIR2", "DIR3"}) {
    host.files[name] = "A.ZIP         100\r\n";
  }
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
  EXPECT_EQ(host.files["DIR1.HED"].size(),
            82u + 102 + 94 + 106 + 94 + 130 + 82 + 6 * 2);
  EXPECT_EQ(host.standard_output,
            "Creating & Updating  DIR1.HED\r\n"
            "\r\nFile not found in module QAV40    at address 1234:5678\r\n");
}

TEST(RunSequenceTest, NoDirectoriesClearsTheScreenAndWritesNothing) {
  FakeHost host;
  host.files["QAV.CFG"] = "0\r\n";
  EXPECT_EQ(RunProgram(host), 0);
  EXPECT_EQ(host.terminal_clears, 1);
  EXPECT_EQ(host.opened, std::vector<std::string>{"read QAV.CFG"});
  EXPECT_EQ(host.standard_output, "");
}

}  // namespace
}  // namespace qav

namespace qav {
namespace {

// Which directory a file name belongs to: 2 for "DIR2" and "DIR2.HED".
int DirectoryOf(const std::string& opened) {
  const std::size_t at = opened.find("DIR");
  return at == std::string::npos ? 0 : std::stoi(opened.substr(at + 3));
}

// Every host file operation of a good run is made to fail in turn. Each run
// must end with that failure's report and status, every file closed, the
// headers before the failing directory complete and those after untouched.
TEST(RunSequenceTest, AFailureAtAnyFileOperationLosesNothingFinished) {
  FakeHost clean;
  clean.files["QAV.CFG"] = kConfig;
  for (const char* name : {"DIR1", "DIR2", "DIR3"}) {
    clean.files[name] = "A.ZIP         100\r\n   more\r\n";
  }
  FaultyHost counting(clean);
  ASSERT_EQ(RunProgram(counting), 0);
  for (int op = 0; op < kFileOperationCount; ++op) {
    const auto operation = static_cast<FileOperation>(op);
    for (int call = 1; call <= counting.Calls(operation); ++call) {
      SCOPED_TRACE("operation " + std::to_string(op) + ", call " +
                   std::to_string(call));
      FakeHost base;
      base.files["QAV.CFG"] = kConfig;
      for (const char* name : {"DIR1", "DIR2", "DIR3"}) {
        base.files[name] = clean.files[name];
      }
      FaultyHost host(base);
      host.FailCall(operation, call, FailureNumber::kDeviceIoError);
      EXPECT_EQ(RunProgram(host), 57);
      EXPECT_NE(base.standard_output.find("Device I/O error in module QAV40"),
                std::string::npos);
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

}  // namespace
}  // namespace qav
