// SPDX-License-Identifier: MIT
// The dry run against an in-memory host: the report lines each kind of
// configuration gives, the failure a run would meet, and that nothing is
// written, cleared or waited for.
#include "app/check_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/builders.h"
#include "tests/support/fake_host.h"
#include "tests/support/forwarding_host.h"
#include "textio/text_limits.h"

namespace qav {
namespace {

// Lines 2 to 12 of a clean configuration of three directories.
const std::string kCleanRest =
    "One\r\nTwo\r\nThree\r\n\r\nTitle one\r\nTitle two\r\n"
    "@X1F\r\n@X2e\r\n@X3D\r\n@X4C\r\n@X5B\r\n";

// Lines 2 to `count` + 9 of a clean configuration of `count` directories.
std::string CleanRest(int count) {
  std::string rest;
  for (int i = 1; i <= count; ++i) rest += "D" + std::to_string(i) + "\r\n";
  return rest + "\r\nT1\r\nT2\r\n" + kColourLines;
}

// The lines of the report `text`, without their line ends.
std::vector<std::string> ReportLinesOf(const std::string& text) {
  EXPECT_TRUE(text.empty() || text.ends_with('\n'))
      << "the report ends with a line end";
  return LinesOf(text);
}

struct CheckOutcome {
  int status;
  std::vector<std::string> lines;
};

// Checks `config` with a listing of one 100-byte entry for each of
// directories 1 to 3.
CheckOutcome CheckOf(FakeHost& host, const std::string& config) {
  host.files["QAV.CFG"] = config;
  for (const std::string_view name : kThreeListings) {
    host.files.try_emplace(std::string(name), kOneEntryListing);
  }
  const int status = RunCheck(host);
  return {status, ReportLinesOf(host.standard_output)};
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

int WarningCount(const std::vector<std::string>& lines) {
  int count = 0;
  for (const std::string& l : lines) {
    count += l.find("warning:") != std::string::npos ? 1 : 0;
  }
  return count;
}

const std::string kColourCodeForm =
    "write a colour code: \"@X\" and two hexadecimal digits, X in capitals, "
    "e.g. \"@X1F\"";

const std::string kNormalEnd =
    "Headers a run would write: 3; a run would end normally; no warnings";

TEST(CheckRunTest, ACleanConfigurationHasNoWarningAndEndsNormally) {
  FakeHost host;
  const CheckOutcome out = CheckOf(host, "3\r\n" + kCleanRest);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(WarningCount(out.lines), 0) << host.standard_output;
  for (const std::string line : {
           "QAV.CFG: 12 lines",
           "Line 1    count                         \"3\"",
           "Line 2    description of directory 1    \"One\"",
           "Line 5    path prefix                   \"\"",
           "Line 6    title 1                       \"Title one\"",
           "Line 9    colour of the ornaments       \"@X2e\"",
           "Line 12   colour of the labels          \"@X5B\"",
           "Directory 3: listing \"DIR3\" exists: entries 1, bytes 100",
           "    Files \" 1\", Bytes \" 100\"",
           "    header \"DIR3.HED\": missing, would be created",
       }) {
    EXPECT_TRUE(Contains(out.lines, line)) << line;
  }
  EXPECT_EQ(out.lines.back(), kNormalEnd);
}

TEST(CheckRunTest, EachConfigurationGivesItsLinesAndWarnings) {
  const std::string k40 = "Forty characters of title text, and more";
  const std::string k50(50, 'd');
  const struct {
    const char* what;
    std::string config;
    std::vector<std::string> lines;
    int warnings;
  } kCases[] = {
      {"a first title past its field",
       "3\r\nOne\r\nTwo\r\nThree\r\n\r\n" + k40 + "\r\nTitle two\r\n" +
           kColourLines,
       {"        warning: 6 characters cut to fit 34 columns: the header shows "
        "\"Forty characters of title text, an\"; write at most 34 "
        "characters"},
       1},
      {"a second title past its field",
       "3\r\nOne\r\nTwo\r\nThree\r\n\r\nTitle one\r\nSecond title, longer"
       "\r\n" +
           kColourLines,
       {"        warning: 6 characters cut to fit 14 columns: the header shows "
        "\"Second title, \"; write at most 14 characters"},
       1},
      {"a description past its field",
       "3\r\n" + k50 + "\r\nTwo\r\nThree\r\n\r\nT1\r\nT2\r\n" + kColourLines,
       {"        warning: 14 characters cut to fit 36 columns: the header "
        "shows \"" +
        std::string(36, 'd') + "\"; write at most 36 characters"},
       1},
      {"an empty description",
       "3\r\nOne\r\n\r\nThree\r\n\r\nT1\r\nT2\r\n" + kColourLines,
       {"Line 3    description of directory 2    \"\"",
        "        warning: empty: the header shows no description; write the "
        "directory's description on this line"},
       1},
      {"a short colour code",
       "3\r\nOne\r\nTwo\r\nThree\r\n\r\nT1\r\nT2\r\n@X1F\r\n@X2\r\n@X3D\r\n"
       "@X4C\r\n@X5B\r\n",
       {"Line 9    colour of the ornaments       \"@X2\"",
        "        warning: shorter than 4 bytes: only 3 bytes of each 4-byte "
        "slot are laid, the rest stays blank; " +
            kColourCodeForm},
       1},
      {"a colour code of another form, its comment ignored",
       "3\r\nOne\r\nTwo\r\nThree\r\n\r\nT1\r\nT2\r\n@X1F\r\n@X2E\r\n"
       "@x3D titles\r\n@X4C\r\n@X5B\r\n",
       {"Line 10   colour of the titles          \"@x3D\", then ignored: "
        "\" titles\"",
        "        warning: not \"@X\" and two hexadecimal digits: laid into "
        "the header as it stands; " +
            kColourCodeForm},
       1},
      {"control bytes shown as their glyphs",
       "3\r\nOne\tTab\r\nTwo\x1b[2J\r\nThree\r\n\r\nT1\r\nT2\r\n" +
           kColourLines,
       {"Line 2    description of directory 1    \"One○Tab\"",
        "Line 3    description of directory 2    \"Two←[2J\""},
       0},
      {"missing lines read as empty",
       "1\r\nOne\r\n\r\nT1\r\n",
       {"QAV.CFG: 4 lines",
        "Line 5    title 2                       no such line: read as empty",
        "Line 6    colour of the frame           no such line: read as empty",
        "        warning: empty: its slots stay blank; " + kColourCodeForm,
        "Line 10   colour of the labels          no such line: read as empty",
        "Headers a run would write: 1; a run would end normally; 5 warnings"},
       5},
      {"a count too small leaves lines unused",
       "2\r\nOne\r\nTwo\r\nThree\r\n\r\nT1\r\nT2\r\n" + kColourLines,
       {"Line 4    path prefix                   \"Three\"",
        "Line 12   not used                      \"@X5B\"",
        "        note: it does not end in a backslash or slash, so every name "
        "begins with it: \"ThreeDIR1\""},
       1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    host.files["ThreeDIR1"] = "";
    host.files["ThreeDIR2"] = "";
    const CheckOutcome out = CheckOf(host, c.config);
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(Contains(out.lines, line)) << line << "\nin:\n"
                                             << host.standard_output;
    }
    EXPECT_EQ(WarningCount(out.lines), c.warnings) << host.standard_output;
    EXPECT_EQ(out.status, 0);
  }
}

TEST(CheckRunTest, TheCountLineSaysWhatItIsReadAs) {
  const struct {
    std::string count;
    int lines_for;        // the count the rest of the lines are made for
    std::string warning;  // empty for none
    std::string last_line;
    int status;
  } kCases[] = {
      {"3", 3, "", kNormalEnd, 0},
      {"  3 ", 3, "", kNormalEnd, 0},
      {"", 0, "read as 0",
       "Headers a run would write: 0; a run would end normally; 2 warnings", 0},
      {"1O", 1, "read as 1",
       "Headers a run would write: 1; a run would end normally; 1 warning", 0},
      {"+3", 3, "read as 3",
       "Headers a run would write: 3; a run would end normally; 1 warning", 0},
      {"3.6", 4, "read as 4",
       "Headers a run would write: 3; a run would fail at directory 4, "
       "reading \"DIR4\": File not found (53); 1 warning",
       53},
      {"-1", 0, "read as -1",
       "Headers a run would write: 0; a run would fail loading QAV.CFG, "
       "whose count is -1: Subscript out of range (9); 1 warning",
       9},
      {"-32768", 0, "read as -32768",
       "Headers a run would write: 0; a run would fail loading QAV.CFG, "
       "whose count is -32768: Subscript out of range (9); 1 warning",
       9},
      {"102", 0, "",
       "Headers a run would write: 0; a run would fail loading QAV.CFG, "
       "whose count is 102: Subscript out of range (9); no warnings",
       9},
      {"40000", 0, "",
       "Headers a run would write: 0; a run would fail loading QAV.CFG: "
       "Overflow (6); no warnings",
       6},
      {"5.0%", 0, "",
       "Headers a run would write: 0; a run would fail loading QAV.CFG: "
       "Type mismatch (13); no warnings",
       13},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("count line \"" + c.count + "\"");
    FakeHost host;
    const CheckOutcome out =
        CheckOf(host, c.count + "\r\n" + CleanRest(c.lines_for));
    ASSERT_GE(out.lines.size(), 3u) << host.standard_output;
    EXPECT_EQ(out.lines[1],
              "Line 1    count                         \"" + c.count + "\"");
    if (c.warning.empty()) {
      EXPECT_EQ(out.lines[2].find("warning: not a plain whole number"),
                std::string::npos);
    } else {
      EXPECT_EQ(out.lines[2],
                "        warning: not a plain whole number: " + c.warning +
                    "; write the number of directories in digits, e.g. \"3\"");
    }
    EXPECT_EQ(out.lines.back(), c.last_line);
    EXPECT_EQ(out.status, c.status);
    // Only a count read as 0 writes no header and ends normally; any other
    // count that writes none fails, and says why.
    const bool writes_none = c.last_line.starts_with(
        "Headers a run would write: 0; a run would end normally");
    EXPECT_EQ(std::count_if(out.lines.begin(), out.lines.end(),
                            [](const std::string& line) {
                              return line.find("a run writes no header") !=
                                     std::string::npos;
                            }),
              writes_none ? 1 : 0)
        << host.standard_output;
  }
}

TEST(CheckRunTest, LinesPastTheStoreAreIgnoredAndLinesAfterTheRolesUnused) {
  FakeHost host;
  std::string config = "0\r\n\r\nT1\r\nT2\r\n" + kColourLines;
  for (int line = 10; line <= 115; ++line) {
    config += "extra " + std::to_string(line) + "\r\n";
  }
  const CheckOutcome out = CheckOf(host, config);
  EXPECT_EQ(out.lines[0], "QAV.CFG: 115 lines");
  EXPECT_TRUE(Contains(out.lines,
                       "Line 10   not used                      \"extra 10\""));
  EXPECT_TRUE(Contains(
      out.lines, "Line 110  not used                      \"extra 110\""));
  EXPECT_FALSE(Contains(
      out.lines, "Line 111  not used                      \"extra 111\""));
  EXPECT_TRUE(Contains(out.lines, "Lines 111 to 115"));
  EXPECT_TRUE(Contains(out.lines,
                       "        warning: 5 lines past line 110 are ignored; "
                       "write no more than 110 lines"));
  // And the count of 0.
  EXPECT_EQ(WarningCount(out.lines), 2);
  EXPECT_EQ(out.lines.back(),
            "Headers a run would write: 0; a run would end normally; 2 "
            "warnings");
}

TEST(CheckRunTest, FieldTextsAreTheHeadersOwn) {
  FakeHost host;
  host.files["DIR1"] = "";
  host.files["DIR2"] = "A.ZIP         1.25\r\nB.ZIP         999999.5\r\n";
  host.files["DIR3"] = "";
  for (int i = 0; i < 4; ++i) host.files["DIR3"] += "A.ZIP         1.5E9\r\n";
  host.files["DIR1.HED"] = "old";
  const CheckOutcome out = CheckOf(host, "3\r\n" + kCleanRest);
  for (const std::string line : {
           "Directory 1: listing \"DIR1\" exists: entries 0, bytes 0",
           "    Files \" 0\", Bytes \" 0\"",
           "    header \"DIR1.HED\": exists, would be replaced whole: its 3 "
           "bytes are not a header of this layout",
           "Directory 2: listing \"DIR2\" exists: entries 2, bytes 1000000.25",
           "    Files \" 2\", Bytes \" 1000000\" (fraction digits dropped to "
           "fit)",
           "Directory 3: listing \"DIR3\" exists: entries 4, bytes 6000000000",
           "    Files \" 4\", Bytes \" 5859375K\" (in K, units of 1024 bytes)",
       }) {
    EXPECT_TRUE(Contains(out.lines, line)) << line << "\n"
                                           << host.standard_output;
  }
  EXPECT_EQ(host.files["DIR1.HED"], "old");
}

// Whether `expected` stands in `lines` as consecutive lines.
bool ContainsRun(const std::vector<std::string>& lines,
                 const std::vector<std::string>& expected) {
  for (std::size_t i = 0; i + expected.size() <= lines.size(); ++i) {
    if (std::equal(expected.begin(), expected.end(), lines.begin() + i)) {
      return true;
    }
  }
  return false;
}

const std::vector<std::string> kDirectory3Fine = {
    "Directory 3: listing \"DIR3\" exists: entries 1, bytes 100",
    "    Files \" 1\", Bytes \" 100\"",
    "    header \"DIR3.HED\": missing, would be created"};

const std::string kStopsHere =
    "        note: a run stops here and writes no header after it; the "
    "directories that follow are checked all the same";

TEST(CheckRunTest, AFailureIsReportedAtItsDirectoryAndTheRestAreChecked) {
  const struct {
    const char* what;
    void (*arrange)(FakeHost&);
    std::vector<std::string> directory2;  // its lines, the failure's last
    std::string last_line;
    int status;
  } kCases[] = {
      {"a missing listing",
       [](FakeHost& h) { h.files.erase("DIR2"); },
       {"Directory 2: listing \"DIR2\"",
        "    a run fails here: File not found (53)",
        "        qav40: listing DIR2: File not found", kStopsHere},
       "Headers a run would write: 1; a run would fail at directory 2, "
       "reading \"DIR2\": File not found (53); no warnings",
       53},
      {"a folder with the header's name",
       [](FakeHost& h) { h.folders.insert("DIR2.HED"); },
       {"    header \"DIR2.HED\": a folder has this name, so it cannot be "
        "written",
        "    a run fails here: Path/File access error (75)",
        "        qav40: header DIR2.HED: Path/File access error", kStopsHere},
       "Headers a run would write: 1; a run would fail at directory 2, "
       "writing \"DIR2.HED\": Path/File access error (75); no warnings",
       75},
      {"a read-only header",
       [](FakeHost& h) { h.read_only.insert("DIR2.HED"); },
       {"    header \"DIR2.HED\": read-only, so it cannot be written",
        "    a run fails here: Path/File access error (75)"},
       "Headers a run would write: 1; a run would fail at directory 2, "
       "writing \"DIR2.HED\": Path/File access error (75); no warnings",
       75},
      {"a size column that is no number: the run's own diagnostic line",
       [](FakeHost& h) {
         h.files["DIR2"] = "A.ZIP         100\r\nB.ZIP         70000%\r\n";
       },
       {"Directory 2: listing \"DIR2\"",
        "    a run fails here: Type mismatch (13)",
        "        qav40: DIR2 line 2: size column \"70000%\" is not a whole "
        "number that fits",
        kStopsHere},
       "Headers a run would write: 1; a run would fail at directory 2, "
       "reading \"DIR2\": Type mismatch (13); no warnings",
       13},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    FakeHost host = WithListings("3\r\n" + kCleanRest);
    host.stdin_redirected = false;
    host.stdout_redirected = false;
    c.arrange(host);
    const auto files_before = host.files;
    const int status = RunCheck(host);
    const std::vector<std::string> lines = ReportLinesOf(host.standard_output);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(lines.back(), c.last_line);
    EXPECT_TRUE(ContainsRun(lines, c.directory2)) << host.standard_output;
    // The directory after the failing one is checked all the same.
    EXPECT_TRUE(ContainsRun(lines, kDirectory3Fine)) << host.standard_output;
    EXPECT_EQ(host.files, files_before);
    EXPECT_EQ(host.terminal_clears, 0);
    EXPECT_EQ(host.keys_waited, 0);
    EXPECT_EQ(host.OpenCount(), 0u);
    for (const std::string& opened : host.opened) {
      EXPECT_EQ(opened.rfind("read ", 0), 0u) << opened;
    }
  }
}

// No directory follows the last: its failure has no note of them.
TEST(CheckRunTest, AFailureAtTheLastDirectoryNamesNoDirectoriesAfterIt) {
  FakeHost host;
  host.folders.insert("DIR3.HED");
  const CheckOutcome out = CheckOf(host, "3\r\n" + kCleanRest);
  EXPECT_EQ(out.status, 75);
  EXPECT_TRUE(
      Contains(out.lines, "    a run fails here: Path/File access error (75)"))
      << host.standard_output;
  EXPECT_FALSE(Contains(out.lines, kStopsHere)) << host.standard_output;
  EXPECT_EQ(out.lines.back(),
            "Headers a run would write: 2; a run would fail at directory 3, "
            "writing \"DIR3.HED\": Path/File access error (75); no warnings");
}

TEST(CheckRunTest, TheFirstOfSeveralFailuresEndsTheReportAndGivesTheStatus) {
  FakeHost host;
  host.files["DIR1"] = "A.ZIP         70000%\r\n";
  host.folders.insert("DIR3.HED");
  host.files.erase("DIR2");
  const CheckOutcome out = CheckOf(host, "3\r\n" + kCleanRest);
  // DIR2 is put back by `CheckOf`; only DIR1 and DIR3.HED fail.
  EXPECT_EQ(out.status, 13);
  EXPECT_TRUE(ContainsRun(out.lines,
                          {"    a run fails here: Type mismatch (13)",
                           "        qav40: DIR1 line 1: size column \"70000%\" "
                           "is not a whole number that fits",
                           kStopsHere}))
      << host.standard_output;
  EXPECT_TRUE(Contains(out.lines,
                       "    header \"DIR2.HED\": missing, would be "
                       "created"));
  EXPECT_TRUE(
      Contains(out.lines, "    a run fails here: Path/File access error (75)"));
  EXPECT_EQ(std::count(out.lines.begin(), out.lines.end(), kStopsHere), 1);
  EXPECT_EQ(out.lines.back(),
            "Headers a run would write: 0; a run would fail at directory 1, "
            "reading \"DIR1\": Type mismatch (13); no warnings");
}

TEST(CheckRunTest, AFailedCountShowsTheRunsDiagnosticLine) {
  FakeHost host;
  const CheckOutcome out = CheckOf(host, "40000\r\n" + CleanRest(0));
  EXPECT_EQ(out.status, 6);
  EXPECT_TRUE(ContainsRun(
      out.lines, {"    a run fails here: Overflow (6)",
                  "        qav40: QAV.CFG line 1: directory count \"40000\" "
                  "is outside -32768 to 32767"}))
      << host.standard_output;
}

// The first byte of `text`, read as UTF-8, that starts a control character
// a terminal acts on: C0 but LF, DEL, and C1 as a raw byte or as UTF-8.
std::size_t FirstControl(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next =
        i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if ((c < 0x20 && c != '\n') || c == 0x7F) return i;
    if (c >= 0x80 && c <= 0x9F) return i;  // not after a lead byte below
    if (c == 0xC2 && next >= 0x80 && next <= 0x9F) return i;
    if (c >= 0xC0) {
      while (i + 1 < text.size() &&
             (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
        ++i;
      }
    }
  }
  return std::string::npos;
}

// A host that maps the path prefix to a folder of hostile bytes.
class HostileFolderHost final : public ForwardingHost {
 public:
  HostileFolderHost(Host& target, std::string folder)
      : ForwardingHost(target), folder_(std::move(folder)) {}
  PrefixPlace InspectPrefix(std::string_view /*prefix*/) override {
    return {.drive_mapped = true, .folder = folder_, .folder_exists = true};
  }

 private:
  std::string folder_;
};

// Every text from QAV.CFG or the host shows quoted, byte by byte as its
// glyph: no escape sequence, BEL or C1 control reaches the terminal.
TEST(CheckRunTest, TextsFromTheConfigurationAndTheHostCarryNoControl) {
  const std::string hostile =
      "\x1b]0;title\x07\x1b[2J\x9b"
      "31m\xc2\x9b";
  for (const std::string& prefix : {"C:\\" + hostile + "\\", hostile}) {
    SCOPED_TRACE(prefix);
    FakeHost fake = WithListings("3\r\nOne\r\nTwo\r\nThree\r\n" + prefix +
                                     "\r\nTitle one\r\nTitle two\r\n"
                                     "@X1F\r\n@X2e\r\n@X3D\r\n@X4C\r\n@X5B\r\n",
                                 kOneEntryListing, prefix);
    HostileFolderHost host(fake, "/srv/" + hostile + "/");
    EXPECT_EQ(RunCheck(host), 0);
    const std::string& report = fake.standard_output;
    EXPECT_EQ(FirstControl(report), std::string::npos) << report;
    EXPECT_NE(report.find("the folder \"/srv/←]0;title•←[2J¢31m┬¢/\""),
              std::string::npos)
        << report;
  }
}

TEST(CheckRunTest, AMissingConfigurationSaysWhichFolderWasSearched) {
  FakeHost host;
  EXPECT_EQ(RunCheck(host), 53);
  EXPECT_EQ(host.standard_output,
            "QAV.CFG: missing from \"" +
                std::filesystem::current_path().string() +
                "\", the folder the program runs from\n"
                "        warning: a run reads QAV.CFG from the folder it runs "
                "from: run it from the folder that holds QAV.CFG, or write "
                "QAV.CFG in this one\n"
                "    a run fails here: File not found (53)\n"
                "        qav40: QAV.CFG (looked for in \"" +
                std::filesystem::current_path().string() +
                "\", the folder the program runs from): File not found\n"
                "Headers a run would write: 0; a run would fail loading "
                "QAV.CFG: File not found (53); 1 warning\n");
}

// Lines ending in LF alone, byte order marks, UTF-8 text and misaligned
// size columns: each named in its file, with what to write instead, while
// the report goes on as a run would.
TEST(CheckRunTest, TheTrapsOfEachFileAreNamedWithTheirFix) {
  const std::string kLfFix = "; write CR LF line ends: qav40 --fix 'DIR1'";
  const std::string kMisplaced =
      "; a run reads the size from columns 15 to 21 alone, so write it "
      "right-aligned, its last digit in column 21, with no comma or TAB "
      "before it";
  const std::string kConfigFix = "qav40 --fix 'QAV.CFG'";
  const struct {
    const char* what;
    std::string config;
    std::string dir1;
    std::vector<std::string> lines;  // in this order
    int warnings;
  } kCases[] = {
      {"a listing of LF line ends",
       "3\r\n" + kCleanRest,
       "A.ZIP         100\nB.ZIP         200\n",
       {"Directory 1: listing \"DIR1\" exists: entries 1, bytes 100",
        "    Files \" 1\", Bytes \" 100\"",
        "        warning: its lines end in LF alone, so it is read as one "
        "line where an editor shows 2 lines" +
            kLfFix},
       1},
      {"a listing with some LF line ends: each joined to the next",
       "3\r\n" + kCleanRest,
       "A.ZIP         100\r\nB.ZIP         200\nC.ZIP         300\r\n",
       {"        warning: 1 of its 3 lines end in LF alone among lines that "
        "end in CR LF, so a run reads each with the line after it, 2 lines "
        "in all, and an entry read so is lost" +
        kLfFix},
       1},
      {"a configuration of four lines, two of them ending in LF alone",
       "0\r\nOne\nTwo\r\nT1\n",
       "A.ZIP         100\r\n",
       {"QAV.CFG: 3 lines",
        "        warning: 2 of its 4 lines end in LF alone among lines that "
        "end in CR LF, so a run reads each with the line after it, 3 lines "
        "in all; write CR LF line ends: " +
            kConfigFix},
       7},  // and the count of 0 and the five missing colour codes
      {"a byte order mark before the count",
       std::string("\xEF\xBB\xBF") + "3\r\n" + CleanRest(0),
       "A.ZIP         100\r\n",
       {"        warning: line 1 begins with a UTF-8 byte order mark (bytes EF "
        "BB BF), which a run reads as text of the line; write the file "
        "without it: " +
            kConfigFix,
        "Line 1    count                         \"∩╗┐3\"",
        "        warning: not a plain whole number: read as 0; write the "
        "number of directories in digits, e.g. \"3\"",
        "        warning: a run writes no header: line 1 begins with a byte "
        "order mark, so its number is not read; write the number of "
        "directories on line 1, e.g. \"3\""},
       3},
      {"a byte order mark before a listing's comment line: an entry more",
       "3\r\n" + kCleanRest,
       "\xEF\xBB\xBF% Files   1234 5678\r\nA.ZIP         100\r\n",
       {"    Files \" 2\", Bytes \" 234667\"",
        "        warning: line 1 begins with a UTF-8 byte order mark (bytes EF "
        "BB BF), which a run reads as text of the line, so that line 1, no "
        "entry line without it (empty, or beginning with \"%\" or a blank), "
        "is counted as an entry; write the file without it: qav40 --fix "
        "'DIR1'"},
       1},
      {"a byte order mark that moves line 1's size column",
       "3\r\n" + kCleanRest,
       "\xEF\xBB\xBF"
       "A.ZIP          41236\r\nB.ZIP         100\r\n",
       {"    Files \" 2\", Bytes \" 512\"",
        "        warning: line 1 begins with a UTF-8 byte order mark (bytes EF "
        "BB BF), which a run reads as text of the line; write the file "
        "without it: qav40 --fix 'DIR1'",
        "        warning: 1 entry line with the size column out of place, the "
        "first line 1: \"∩╗┐A.ZIP          41236\"" +
            kMisplaced +
            "; in line 1 the byte order mark before it moves it 3 bytes "
            "right (see the byte order mark warning)",
        "            line 1: \"∩╗┐A.ZIP          41236\""},
       2},
      {"UTF-8 text in a description, with a character code page 437 lacks",
       "3\r\nCaf\xC3\xA9 \xE2\x80\x93 "
       "\xE2\x98\xBA\r\nTwo\r\nThree\r\n\r\nT1\r\nT2\r\n" +
           kColourLines,
       "A.ZIP         100\r\n",
       {"QAV.CFG: 12 lines",
        "        warning: UTF-8 text in line 2: the header shows each "
        "character of more than one byte as two or more code page 437 "
        "characters; first replace the characters that code page 437 "
        "lacks, which the conversion refuses: line 2, column 8: U+263A; "
        "then write the file in code page 437: " +
            kConfigFix +
            ", which writes a plain likeness for line 2, column 6: U+2013 "
            "as \"-\""},
       1},
      {"UTF-8 text beside code page 437 text: no conversion is offered",
       "3\r\nCaf\xC3\xA9\r\n\xC4\xC4 box "
       "\xC4\xC4\r\nThree\r\n\r\nT1\r\nT2\r\n" +
           kColourLines,
       "A.ZIP         100\r\n",
       {"        warning: UTF-8 text in line 2: the header shows each "
        "character of more than one byte as two or more code page 437 "
        "characters; the file also holds bytes that are no UTF-8 (the first "
        "in line 3), so it cannot be converted whole: write those "
        "characters again in code page 437",
        "Line 1    count                         \"3\"",
        "Line 2    description of directory 1    \"Caf├⌐\"",
        "Line 3    description of directory 2    \"── box ──\""},
       1},
      {"size columns out of place, each line named",
       "3\r\n" + kCleanRest,
       "% a listing\r\nGOOD.ZIP        41236  02-11-93  Fine, with a comma\r\n"
       "A.ZIP          1234567\r\nB.ZIP         12 345\r\n"
       "C.ZIP      1,234,567\r\n",
       {"Directory 1: listing \"DIR1\" exists: entries 4, bytes 177071",
        "    Files \" 4\", Bytes \" 177071\"",
        "        warning: 3 entry lines with the size column out of place, the "
        "first line 3: \"A.ZIP          1234567\"" +
            kMisplaced,
        "            line 3: \"A.ZIP          1234567\"",
        "            line 4: \"B.ZIP         12 345\"",
        "            line 5: \"C.ZIP      1,234,567\"",
        "    header \"DIR1.HED\": missing, would be created"},
       1},
      {"a listing typed in UTF-8: the cause named with its fix",
       "3\r\n" + kCleanRest,
       "M\xC3\x9CSIK.MOD       10240\r\n",
       {"        warning: 1 entry line with the size column out of place, the "
        "first line 1: \"M├£SIK.MOD       10240\"" +
            kMisplaced +
            "; in 1 of them UTF-8 text before it moves it (see the UTF-8 "
            "warning)",
        "            line 1: \"M├£SIK.MOD       10240\"",
        "        warning: UTF-8 text before the size column in 1 entry line "
        "(line 1): each character of more than one byte takes more bytes "
        "than the one column an editor shows, so the size column moves "
        "right; write the file in code page 437: qav40 --fix 'DIR1'"},
       2},
      {"sizes wholly outside a blank size column: each adds 0",
       "3\r\n" + kCleanRest,
       "ONE.ZIP              5 01-02-93\r\nTWO.ZIP     12        01-02-93\r\n"
       "TRE.ZIP     12\r\nFINE.ZIP      1234567 01-02-93\r\n",
       {"Directory 1: listing \"DIR1\" exists: entries 4, bytes 1234567",
        "    Files \" 4\", Bytes \" 1234567\"",
        "        warning: 3 entry lines with the size column out of place, the "
        "first line 1: \"ONE.ZIP              5 01-02-93\"" +
            kMisplaced,
        "            line 1: \"ONE.ZIP              5 01-02-93\"",
        "            line 2: \"TWO.ZIP     12        01-02-93\"",
        "            line 3: \"TRE.ZIP     12\"",
        "    header \"DIR1.HED\": missing, would be created"},
       1},
      {"a listing saved as UTF-16 with its byte order mark: that alone",
       "3\r\n" + kCleanRest,
       Utf16Text(u8"A.ZIP         100\r\nB.ZIP         200\r\n", false),
       {"        warning: the file is written in UTF-16 little-endian with its "
        "byte order mark (Notepad's \"Unicode\"), two bytes a character: a "
        "run reads it byte by byte, drops its NUL bytes and misreads every "
        "line, and no fix of its bytes mends it; write it in code page 437: "
        "qav40 --fix 'DIR1'"},
       1},
      {"a 1Ah byte before the last lines",
       "3\r\n" + kCleanRest,
       "A.ZIP         100\r\n\x1A\r\nB.ZIP         200\r\n\r\nC.ZIP  3\r\n",
       {"Directory 1: listing \"DIR1\" exists: entries 1, bytes 100",
        "    Files \" 1\", Bytes \" 100\"",
        "        warning: a 1Ah byte (Ctrl-Z) ends the file for a run after "
        "line 1, so 2 lines after it are not read; write the file without "
        "it: tr -d '\\032' < 'DIR1' > 'DIR1.NEW' && cat 'DIR1.NEW' > 'DIR1' "
        "&& rm 'DIR1.NEW'"},
       1},
      {"LF line ends past the text room: the fix, then the failure",
       "3\r\n" + kCleanRest,
       [] {
         std::string listing;
         while (listing.size() <= kMaxTextBytes) listing += "A.ZIP   1\n";
         return listing;
       }(),
       {"Directory 1: listing \"DIR1\"",
        "        warning: its lines end in LF alone, so a run reads them as "
        "one line, too long to read" +
            kLfFix,
        "    a run fails here: Out of string space (14)"},
       1},
      {"a 1Ah byte as the last byte, as DOS editors write it: no trap",
       "3\r\n" + kCleanRest,
       "A.ZIP         100\r\n\x1A",
       {"    Files \" 1\", Bytes \" 100\""},
       0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    host.files["DIR1"] = c.dir1;
    const CheckOutcome out = CheckOf(host, c.config);
    EXPECT_TRUE(ContainsRun(out.lines, c.lines)) << host.standard_output;
    EXPECT_EQ(WarningCount(out.lines), c.warnings) << host.standard_output;
    EXPECT_EQ(out.status, c.lines.back().ends_with("(14)") ? 14 : 0);
  }
}

TEST(CheckRunTest, ACountOfZeroSaysThatNoHeaderIsWrittenAndWhy) {
  const struct {
    std::string config;
    std::string why;
  } kCases[] = {
      {"", "QAV.CFG is empty"},
      {"\r\n" + CleanRest(0), "line 1 is empty"},
      {"O\r\n" + CleanRest(0),
       "line 1 holds the letter O where a digit 0 may be meant"},
      {"O1\r\n" + CleanRest(0),
       "line 1 holds the letter O where a digit 0 may be meant"},
      {"o\r\n" + CleanRest(0),
       "line 1 holds the letter O where a digit 0 may be meant"},
      {" o1\r\n" + CleanRest(0),
       "line 1 holds the letter O where a digit 0 may be meant"},
      {"two\r\n" + CleanRest(0), "line 1 does not begin with a number"},
      {"0\r\n" + CleanRest(0), "line 1 says 0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.config);
    FakeHost host;
    const CheckOutcome out = CheckOf(host, c.config);
    EXPECT_TRUE(Contains(out.lines,
                         "        warning: a run writes no header: " + c.why +
                             "; write the number of directories on line 1, "
                             "e.g. \"3\""))
        << host.standard_output;
    // The verdict counts the warnings: every line's role is empty here.
    const int warnings = WarningCount(out.lines);
    EXPECT_EQ(out.lines.back(),
              "Headers a run would write: 0; a run would end normally; " +
                  std::to_string(warnings) +
                  (warnings == 1 ? " warning" : " warnings"));
  }
}

TEST(CheckRunTest, AFixNamesTheFileAsOneShellWord) {
  FakeHost host;
  host.files["it's DIR1"] = "A.ZIP         100\n";
  const CheckOutcome out = CheckOf(
      host,
      "1\r\nOne\r\nit's \r\nT1\r\nT2\r\n@X1F\r\n@X2E\r\n@X3D\r\n@X4C\r\n"
      "@X5B\r\n");
  EXPECT_TRUE(Contains(out.lines,
                       "        warning: its lines end in LF alone, so it is "
                       "read as one line where an editor shows 1 line; write "
                       "CR LF line ends: qav40 --fix 'it'\\''s DIR1'"))
      << host.standard_output;
}

// A path prefix without its last separator, beside a folder of its name:
// the dry run names the prefix that reads the folder's files.
TEST(CheckRunTest, APrefixThatNamesAFolderWithoutItsSlashIsWarnedOf) {
  const std::string kConfig = ConfigFileText("1", {"One"}, "lists");
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "beside a folder lists" : "no such folder");
    FakeHost host;
    if (folder) host.folders.insert("lists");
    host.files["listsDIR1"] = "A.ZIP         100\r\n";
    host.files["QAV.CFG"] = kConfig;
    RunCheck(host);
    const std::vector<std::string> lines = ReportLinesOf(host.standard_output);
    const std::string kBegins =
        "it does not end in a backslash or slash, so every name begins with "
        "it: \"listsDIR1\"";
    EXPECT_TRUE(Contains(
        lines, folder ? "        warning: " + kBegins +
                            "; to name the files in the folder \"lists\", "
                            "write \"lists/\""
                      : "        note: " + kBegins))
        << host.standard_output;
  }
}

// The names of a prefix lie inside a folder when it is empty, a drive
// alone or ends in either slash; any other prefix begins every name, and
// the dry run notes it.
TEST(CheckRunTest, APrefixEndsAFolderWithASlashOrAsADriveAlone) {
  const struct {
    std::string prefix;
    bool noted;
  } kCases[] = {
      {"", false},     {"OUT\\", false},  {"OUT/", false},
      {"C:", false},   {"z:", false},     {"C:\\OUT\\", false},
      {"lists", true}, {"C:lists", true}, {"C:\\lists", true},
      {"1:", true},    {"CC:", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("prefix " + c.prefix);
    FakeHost host;
    host.files[c.prefix + "DIR1"] = "A.ZIP         100\r\n";
    host.files["QAV.CFG"] = ConfigFileText("1", {"One"}, c.prefix);
    RunCheck(host);
    EXPECT_EQ(host.standard_output.find("it does not end in a backslash or "
                                        "slash") != std::string::npos,
              c.noted)
        << host.standard_output;
  }
}

// How QAV.CFG's text is named depends on how the host reads it: a path
// prefix of UTF-8 bytes names a folder where names are bytes, and is text
// to convert where they are read as code page 437; Windows-1252 letters are
// told from code page 437 text by the bytes around them; the fix names the
// file as it is on disk, for the host's shell.
TEST(CheckRunTest, ConfigurationTextIsNamedAsTheHostReadsIt) {
  const std::string kBooks =
      "B\xC3\xBC"
      "cher/";
  const struct {
    const char* what;
    std::string config;
    bool names_are_bytes;
    CommandShell shell;
    std::string line;  // a line of the report, empty for none
    int warnings;      // -1: the roles' warnings of a misread file follow
  } kCases[] = {
      {"a UTF-8 path prefix where names are bytes: a folder's name",
       ConfigFileText("1", {"One"}, kBooks), true, CommandShell::kPosix, "", 0},
      {"a UTF-8 path prefix where names are code page 437",
       ConfigFileText("1", {"One"}, kBooks), false, CommandShell::kWindows,
       "        warning: UTF-8 text in line 3: the header shows each "
       "character of more than one byte as two or more code page 437 "
       "characters; write the file in code page 437: qav40 --fix \"qav.cfg\"",
       1},
      {"UTF-8 elsewhere than the prefix where names are bytes",
       ConfigFileText("1", {"Caf\xC3\xA9"}, kBooks), true, CommandShell::kPosix,
       "        warning: UTF-8 text in line 2: the header shows each "
       "character of more than one byte as two or more code page 437 "
       "characters; write the file in code page 437: qav40 --fix 'qav.cfg'",
       1},
      {"Windows-1252 letters",
       ConfigFileText("2", {"Biblioth\xE8que",
                            "Alte B\xFC"
                            "cher"}),
       true, CommandShell::kPosix,
       "        warning: Windows-1252 text (what Windows editors save as "
       "\"ANSI\") in lines 2 and 3: \"Bibliothèque\" as Windows-1252 reads "
       "it, which the header shows in code page 437 as \"BibliothΦque\"; "
       "convert it from Windows-1252 to code page 437: qav40 --fix "
       "--windows-1252 'qav.cfg'",
       1},
      {"code page 437 letters, sharp s and line drawing: no Windows-1252",
       ConfigFileText("2", {"B\x81"
                            "cher Stra\xE1"
                            "e",
                            "\xCD\xCD Title \xCD"}),
       true, CommandShell::kPosix, "", 0},
      {"QAV.CFG saved as UTF-16 big-endian with its mark",
       Utf16Text(u8"1\r\nOne\r\n\r\nT1\r\nT2\r\n@X1F\r\n", true), true,
       CommandShell::kPosix,
       "        warning: the file is written in UTF-16 big-endian with its "
       "byte order mark (Notepad's \"Unicode big endian\"), two bytes a "
       "character: a run reads it byte by byte, drops its NUL bytes and "
       "misreads every line, and no fix of its bytes mends it; write it in "
       "code page 437: qav40 --fix 'qav.cfg'",
       -1},
      {"UTF-16 little-endian without a mark",
       Utf16Text(u8"1\r\nOne\r\n\r\nT1\r\nT2\r\n@X1F\r\n", false, false), true,
       CommandShell::kPosix,
       "        warning: the file is written in UTF-16 little-endian without "
       "a byte order mark, two bytes a character: a run reads it byte by "
       "byte, drops its NUL bytes and misreads every line, and no fix of its "
       "bytes mends it; write it in code page 437: qav40 --fix 'qav.cfg'",
       -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    host.names_are_bytes = c.names_are_bytes;
    host.shell = c.shell;
    host.disk_paths["QAV.CFG"] = "qav.cfg";
    host.folders.insert(kBooks);
    host.files[kBooks + "DIR1"] = kOneEntryListing;
    const CheckOutcome out = CheckOf(host, c.config);
    if (!c.line.empty()) {
      EXPECT_TRUE(Contains(out.lines, c.line)) << host.standard_output;
    }
    if (c.warnings >= 0) {
      EXPECT_EQ(WarningCount(out.lines), c.warnings) << host.standard_output;
    }
  }
}
}  // namespace
}  // namespace qav
