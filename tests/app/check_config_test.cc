// SPDX-License-Identifier: MIT
// The dry run's report of QAV.CFG against an in-memory host: the lines each
// kind of configuration gives and the warnings it draws, the count line,
// the texts of the fields, a missing file, and the path prefix.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/check_run.h"
#include "tests/app/check_outcome.h"
#include "tests/support/builders.h"
#include "tests/support/fake_host.h"

namespace qav {
namespace {

const std::string kColourCodeForm =
    "write a colour code: \"@X\" and two hexadecimal digits, X in capitals, "
    "e.g. \"@X1F\"";

const std::string kNormalEnd =
    "Headers a run would write: 3; a run would end normally; no warnings";

TEST(CheckConfigTest, ACleanConfigurationHasNoWarningAndEndsNormally) {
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

TEST(CheckConfigTest, EachConfigurationGivesItsLinesAndWarnings) {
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

TEST(CheckConfigTest, TheCountLineSaysWhatItIsReadAs) {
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

TEST(CheckConfigTest, LinesPastTheStoreAreIgnoredAndLinesAfterTheRolesUnused) {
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

TEST(CheckConfigTest, FieldTextsAreTheHeadersOwn) {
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

TEST(CheckConfigTest, AMissingConfigurationSaysWhichFolderWasSearched) {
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

TEST(CheckConfigTest, ACountOfZeroSaysThatNoHeaderIsWrittenAndWhy) {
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

// A path prefix without its last separator, beside a folder of its name:
// the dry run names the prefix that reads the folder's files.
TEST(CheckConfigTest, APrefixThatNamesAFolderWithoutItsSlashIsWarnedOf) {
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
TEST(CheckConfigTest, APrefixEndsAFolderWithASlashOrAsADriveAlone) {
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
TEST(CheckConfigTest, ConfigurationTextIsNamedAsTheHostReadsIt) {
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
