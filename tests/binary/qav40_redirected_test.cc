// SPDX-License-Identifier: MIT
// The built qav40 run as a user runs it, in a fresh folder of real files,
// with standard input and output redirected.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "header/header_template.h"
#include "tests/binary/binary_run.h"
#include "tests/support/builders.h"
#include "tests/support/failures.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace qav {
namespace {

const std::string kProgram = QAV40_PROGRAM;
constexpr std::size_t kHeaderBytes = kHeaderFileBytes;

// A configuration for `count` with descriptions for as many directories
// as the count names (three for a count outside 1 to 3).
std::string Config(const std::string& count, const std::string& path = "") {
  const std::vector<std::string> descriptions = {"Utilities", "Text files",
                                                 "Games"};
  const std::size_t described = count == "1" ? 1 : count == "2" ? 2 : 3;
  return ConfigFileText(
      count, {descriptions.begin(), descriptions.begin() + described}, path);
}

const std::string kListing =
    "UNPACK.ZIP     12345  01-02-93  Unpacks archives\r\n"
    "      (continued description)\r\n"
    "NOTES.TXT        987  01-03-93  Notes\r\n";

std::string Report(const std::string& text) {
  return ReportLine(text, "SSSS:OOOO");
}

class ProgramTest : public ::testing::Test {
 protected:
  ChildRun Run() { return RunRedirected(kProgram, dir_.path()); }
  ScratchDir dir_;
};

TEST_F(ProgramTest, WritesEveryHeaderAndOneConsoleLineForEach) {
  WithListings(dir_, Config("3"), kListing);
  const ChildRun run = Run();
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output,
            "Creating & Updating  DIR1.HED\r\n"
            "Creating & Updating  DIR2.HED\r\n"
            "Creating & Updating  DIR3.HED\r\n");
  for (const char* name : {"DIR1.HED", "DIR2.HED", "DIR3.HED"}) {
    SCOPED_TRACE(name);
    const std::string header = dir_.Read(name);
    EXPECT_EQ(header.size(), kHeaderBytes);
    EXPECT_EQ(header.substr(header.size() - 4), "@X07");
    EXPECT_NE(header.find(" 13332"), std::string::npos) << "byte total";
  }
  EXPECT_NE(dir_.Read("DIR2.HED").find("Text files"), std::string::npos);
}

// Directory 7 of seven, 42 entry lines totalling 987 bytes: the header must
// be the sample header byte for byte once its date is the sample's.
TEST_F(ProgramTest, WritesTheSampleHeaderByteForByte) {
  std::string config = "7\r\n";
  for (int i = 1; i <= 6; ++i)
    config += "Directory " + std::to_string(i) + "\r\n";
  config +=
      "Utilities\r\n\r\nFirst title\r\nSecond title\r\n"
      "@X1F frame\r\n@X0E ornament\r\n@X1E title\r\n@X1B value\r\n"
      "@X1A label\r\n";
  dir_.Write("QAV.CFG", config);
  std::string listing = "% the sample listing\r\n";
  for (int i = 0; i < 42; ++i) {
    listing += i < 41 ? "FILE.TXT          23  01-02-93  Text\r\n"
                      : "LAST.TXT          44  01-02-93  Text\r\n"
                        "    continued\r\n";
  }
  for (int n = 1; n <= 7; ++n) dir_.Write("DIR" + std::to_string(n), listing);
  ASSERT_EQ(Run().exit_status, 0);
  std::string header = dir_.Read("DIR7.HED");
  constexpr std::size_t kDateOffset = 82 + 102 + 94 + 106 + 94 + 5 * 2 + 94;
  ASSERT_EQ(header.size(), kHeaderBytes);
  header.replace(kDateOffset, 10, "01-02-1993");
  EXPECT_EQ(header, ReadFixture("sample_dir7.hed"));
}

TEST_F(ProgramTest, RunningTwiceGivesIdenticalHeaders) {
  WithListings(dir_, Config("3"), kListing);
  ASSERT_EQ(Run().exit_status, 0);
  const std::string first = dir_.Read("DIR3.HED");
  ASSERT_EQ(Run().exit_status, 0);
  EXPECT_EQ(dir_.Read("DIR3.HED"), first);
}

// A closed standard handle must not be taken by a file of the program: with
// standard output closed the console lines once went into the headers.
TEST_F(ProgramTest, ClosedStandardHandleLeavesTheHeadersExact) {
  WithListings(dir_, Config("3"), kListing);
  ASSERT_EQ(Run().exit_status, 0);
  for (int closed : {0, 1, 2}) {
    SCOPED_TRACE("handle " + std::to_string(closed) + " closed");
    ScratchDir other;
    WithListings(other, Config("3"), kListing);
    other.Write("DIR2.HED", std::string(2000, 'x'));  // an old, longer header
    const ChildRun run = RunWithHandleClosed(kProgram, other.path(), closed);
    EXPECT_EQ(run.exit_status, 0);
    for (const char* name : {"DIR1.HED", "DIR2.HED", "DIR3.HED"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(other.Read(name), dir_.Read(name));
    }
  }
}

// A status check refused right after an open is a failure of that open:
// a header whose length was not cut must never be written over.
TEST_F(ProgramTest, RefusedStatusCheckAfterAnOpenIsADeviceError) {
  struct Case {
    const char* name;  // the file whose status check fails
    const char* kind;  // by name, or on the descriptor opened
    const char* console;
  };
  static constexpr Case kCases[] = {
      {"DIR2.HED", "stat", "Creating & Updating  DIR1.HED\r\n"},
      {"DIR2", "fstat", "Creating & Updating  DIR1.HED\r\n"},
  };
  const std::string old_header(2000, 'x');
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WithListings(dir, Config("3"), kListing);
    dir.Write("DIR2.HED", old_header);
    // The name to write is looked at once (its first status call) and the
    // name to read opened directly (the check after the open is its first).
    const ChildRun run =
        binary::RunWithFault(dir.path(), {c.kind, 1, EIO, c.name});
    EXPECT_EQ(run.exit_status, 57);
    EXPECT_EQ(MaskedReports(run.output),
              c.console + Report("Device I/O error"));
    EXPECT_TRUE(dir.Read("DIR2.HED") == old_header) << "old header changed";
    EXPECT_FALSE(dir.Exists("DIR3.HED"));
  }
}

// A check the program makes of its own accord fails as the call it serves
// would: a failing disk never reads as a missing folder.
TEST_F(ProgramTest, RefusedChecksAndWritesMapLikeTheCallTheyServe) {
  struct Case {
    const char* name;
    const char* path;  // the name whose calls are counted
    const char* kind;
    int error_number;
    int nth;
    int status;
    const char* output;
  };
  // With the listing missing, the folder SUB is read for its names, which
  // also tells whether the folder exists. The header exists, and has a
  // second name so that it is written in place, under a name whose writes
  // can be followed.
  static constexpr Case kCases[] = {
      {"folder read, EIO", "SUB", "opendir", EIO, 1, 57,
       "\r\nDevice I/O error"},
      {"folder read, EACCES", "SUB", "opendir", EACCES, 1, 75,
       "\r\nPath/File access error"},
      {"write over the size limit", "SUB/DIR1.HED", "write", EFBIG, 1, 61,
       "Creating & Updating  SUB/DIR1.HED\r\n\r\nDisk full"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "SUB");
    dir.Write("QAV.CFG", Config("1", "SUB/"));
    dir.Write("SUB/DIR1.HED", "old header");
    std::filesystem::create_hard_link(dir.path() / "SUB/DIR1.HED",
                                      dir.path() / "SUB/LINK.HED");
    if (c.kind == std::string_view("write")) {
      dir.Write("SUB/DIR1", kListing);
    }
    const ChildRun run = binary::RunWithFault(
        dir.path(), {c.kind, c.nth, c.error_number, c.path});
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(MaskedReports(run.output),
              c.output + std::string(" in module QAV40    at address "
                                     "SSSS:OOOO\r\n"));
  }
}

// A header name that is a link to a missing file creates that file, and a
// header that is gone by the time it is opened is created again; neither
// is "Too many files".
TEST_F(ProgramTest, HeaderBehindADanglingLinkOrGoneSinceTheLookUpIsWritten) {
  dir_.Write("QAV.CFG", Config("1"));
  dir_.Write("DIR1", kListing);
  std::filesystem::create_symlink("target.hed", dir_.path() / "DIR1.HED");
  const ChildRun run = Run();
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(dir_.Read("target.hed").size(), kHeaderBytes);
  ScratchDir gone;
  gone.Write("QAV.CFG", Config("1"));
  gone.Write("DIR1", kListing);
  gone.Write("DIR1.HED", "old header");
  // The open after the look-up finds the header gone.
  const ChildRun gone_run =
      binary::RunWithFault(gone.path(), {"open", 1, ENOENT, "DIR1.HED"});
  EXPECT_EQ(gone_run.exit_status, 0) << gone_run.output;
  EXPECT_EQ(gone.Read("DIR1.HED").size(), kHeaderBytes);
}

// The report address as a load offset: SSSS:OOOO read as one number, or 0.
std::uint32_t ReportedOffset(const std::string& output) {
  static const std::regex kAddress("at address ([0-9A-F]{4}):([0-9A-F]{4})");
  std::smatch match;
  if (!std::regex_search(output, match, kAddress)) return 0;
  return static_cast<std::uint32_t>(std::stoul(match[1], nullptr, 16) << 16 |
                                    std::stoul(match[2], nullptr, 16));
}

// What `command` prints on standard output.
std::string OutputOf(const std::string& command) {
  std::string answer;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) answer += buffer;
    ::pclose(pipe);
  }
  return answer;
}

// What `addr2line -f` (the build's own, which reads its machine code) says of
// `offset` in the program: function and line.
std::string WhereInTheProgram(std::uint32_t offset) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(offset));
  return OutputOf(QAV_ADDR2LINE " -f -e " + kProgram + " " + hex);
}

// Whether the program carries line tables, as a build with debugging
// information does and a Release build does not; its symbol table names
// the functions either way.
bool ProgramHasLineTables() {
  return OutputOf(QAV_OBJDUMP " -h " + kProgram).find(" .debug_line ") !=
         std::string::npos;
}

// Each failing call reports its own address, and addr2line on it names the
// call in the program's logic, not a helper of the services below it: its
// function in every build type, its source file where there are line tables.
TEST_F(ProgramTest, ReportAddressNamesTheFailingCallInTheProgram) {
  const bool line_tables = ProgramHasLineTables();
  const std::string long_line(40000, 'x');
  struct Case {
    const char* name;
    std::string config;
    std::string listing;  // "-" for none
    const char* header;   // "folder", "full" or ""
    int status;
    const char* function;  // the calling function's name, in a pattern
  };
  const Case cases[] = {
      {"configuration open", "", "-", "", 53, "ReadConfigLines"},
      {"configuration read", "1\r\n" + long_line + "\r\n", "-", "", 14,
       "ReadConfigLines"},
      {"count out of range", Config("40000"), "-", "", 6,
       "DirectoryCountOf|DeriveHeaderConfig"},
      {"listing open", Config("1"), "-", "", 53, "ScanListing"},
      {"listing read", Config("1"), long_line + "\r\n", "", 14, "ScanListing"},
      {"size column", Config("1"), "NAME.TXT      99999%  01-02-93\r\n", "", 13,
       "CountEntry|ScanListing"},
      {"header open", Config("1"), kListing, "folder", 75, "WriteHeader"},
      {"header store and close", Config("1"), kListing, "full", 61,
       "WriteHeader"},
  };
  std::set<std::uint32_t> offsets;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (!c.config.empty()) dir.Write("QAV.CFG", c.config);
    if (c.listing != "-") dir.Write("DIR1", c.listing);
    if (c.header == std::string_view("folder")) {
      std::filesystem::create_directory(dir.path() / "DIR1.HED");
    } else if (c.header == std::string_view("full")) {
      std::filesystem::create_symlink("/dev/full", dir.path() / "DIR1.HED");
    }
    const ChildRun run = RunRedirected(kProgram, dir.path());
    EXPECT_EQ(run.exit_status, c.status);
    const std::uint32_t offset = ReportedOffset(run.output);
    EXPECT_TRUE(offsets.insert(offset).second) << "address reported before";
    const std::string where = WhereInTheProgram(offset);
    // Only where the visitor is inlined does its function bear the name of
    // the scan.
    EXPECT_TRUE(std::regex_search(where, std::regex(c.function))) << where;
    if (line_tables) {
      EXPECT_TRUE(
          std::regex_search(where, std::regex("/(header|app)/[a-z_]+\\.cc:")))
          << where;
    }
  }
}

TEST_F(ProgramTest, MissingListingStopsTheRunAndLeavesLaterHeadersUntouched) {
  dir_.Write("QAV.CFG", Config("3"));
  dir_.Write("DIR1", kListing);
  dir_.Write("DIR3", kListing);
  dir_.Write("DIR3.HED", "old header");
  const ChildRun run = Run();
  EXPECT_EQ(run.exit_status, 53);
  EXPECT_EQ(MaskedReports(run.output),
            "Creating & Updating  DIR1.HED\r\n" + Report("File not found"));
  EXPECT_EQ(dir_.Read("DIR1.HED").size(), kHeaderBytes);
  EXPECT_FALSE(dir_.Exists("DIR2.HED"));
  EXPECT_EQ(dir_.Read("DIR3.HED"), "old header");
}

TEST_F(ProgramTest, FailuresBeforeAnyHeaderWriteNothing) {
  struct Case {
    const char* name;
    std::string config;  // empty: no QAV.CFG at all
    int status;
    std::string output;
  };
  // clang-format off
  const Case cases[] = {
      {"no QAV.CFG",       "",               53, Report("File not found")},
      {"count -1",         Config("-1"),     9,  Report("Subscript out of range")},
      {"count 40000",      Config("40000"),  6,  Report("Overflow")},
      {"empty QAV.CFG",    "\x1A",           0,  ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WithListings(dir, c.config, kListing);
    const ChildRun run = RunRedirected(kProgram, dir.path());
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(MaskedReports(run.output), c.output);
    EXPECT_FALSE(dir.Exists("DIR1.HED"));
  }
}

TEST_F(ProgramTest, HeaderNameThatIsAFolderIsAnAccessError) {
  WithListings(dir_, Config("3"), kListing);
  std::filesystem::create_directory(dir_.path() / "DIR2.HED");
  const ChildRun run = Run();
  EXPECT_EQ(run.exit_status, 75);
  EXPECT_EQ(MaskedReports(run.output), "Creating & Updating  DIR1.HED\r\n" +
                                           Report("Path/File access error"));
  EXPECT_FALSE(dir_.Exists("DIR3.HED"));
}

TEST_F(ProgramTest, HeaderOnAFullDiskIsDiskFull) {
  dir_.Write("QAV.CFG", Config("1"));
  dir_.Write("DIR1", kListing);
  std::filesystem::create_symlink("/dev/full", dir_.path() / "DIR1.HED");
  const ChildRun run = Run();
  EXPECT_EQ(run.exit_status, 61);
  EXPECT_EQ(MaskedReports(run.output),
            "Creating & Updating  DIR1.HED\r\n" + Report("Disk full"));
}

TEST_F(ProgramTest, LongPathPrefixMovesTheNameToTheNextConsoleLine) {
  const std::string folder(60, 'p');
  std::filesystem::create_directory(dir_.path() / folder);
  dir_.Write("QAV.CFG", Config("1", folder + "\\"));
  dir_.Write(folder + "/DIR1", kListing);
  const ChildRun run = Run();
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output,
            "Creating & Updating  \r\n" + folder + "\\DIR1.HED\r\n");
  EXPECT_EQ(dir_.Read(folder + "/DIR1.HED").size(), kHeaderBytes);
}

}  // namespace
}  // namespace qav
