// SPDX-License-Identifier: MIT
// The dry run against an in-memory host: the failure a run would meet and
// the directories checked after it, the texts it shows, the traps of each
// file with their fix, and that nothing is written, cleared or waited for.
// Its report of QAV.CFG itself is check_config_test.cc's.
#include "app/check_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/check_outcome.h"
#include "tests/support/builders.h"
#include "tests/support/fake_host.h"
#include "tests/support/forwarding_host.h"
#include "textio/text_limits.h"

namespace qav {
namespace {

// Whether `expected` stands in `lines` as consecutive lines.
bool ContainsRun(const std::vector<std::string>& lines,
                 const std::vector<std::string>& expected) {
  // Adding on the left avoids `lines.size() - expected.size()`, which would wrap round to a huge
  // unsigned value when `expected` is the longer. With 10 lines and 4 expected, `i` runs from 0 to
  // 6. An empty `expected` matches at once.
  for (std::size_t i = 0; i + expected.size() <= lines.size(); ++i) {
    if (std::equal(expected.begin(), expected.end(), lines.begin() + i)) {
      return true;
    }
  }
  return false;
}

// What directory 3 reports when nothing is wrong with it. Finding these lines after a failure at
// directory 2 proves that the checks went on.
const std::vector<std::string> kDirectory3Fine = {
    "Directory 3: listing \"DIR3\" exists: entries 1, bytes 100",
    "    Files \" 1\", Bytes \" 100\"",
    "    header \"DIR3.HED\": missing, would be created"};

// Printed under the first failure when directories follow it; the tests below also rely on its
// absence or on its single appearance.
const std::string kStopsHere =
    "        note: a run stops here and writes no header after it; the "
    "directories that follow are checked all the same";

TEST(CheckRunTest, AFailureIsReportedAtItsDirectoryAndTheRestAreChecked) {
  // The failures at directory 2 come from both of its steps, reading the listing and writing the
  // header. That is why `directory2` begins with the listing's line in some cases and with the
  // header's line in others. In each case directory 1 is sound, so the count of headers written is
  // 1.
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
    // With input and output both at a terminal, a clear or a wait for a key would be possible, so
    // the zero counts checked below mean something.
    host.stdin_redirected = false;
    host.stdout_redirected = false;
    c.arrange(host);
    // Copied after `arrange`, so the comparison covers only what the dry run does.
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
    // `rfind` with position 0 looks only at the start of the text, so this asks that each opening
    // noted by the host begins with "read ". An opening for writing would fail here even if it
    // left the contents as they were.
    for (const std::string& opened : host.opened) {
      EXPECT_EQ(opened.rfind("read ", 0), 0u) << opened;
    }
  }
}

// No directory follows the last: its failure has no note of them.
TEST(CheckRunTest, AFailureAtTheLastDirectoryNamesNoDirectoriesAfterIt) {
  FakeHost host;
  host.folders.insert("DIR3.HED");
  // `CheckOf` adds the configuration and the three listings but leaves the folder in place, so the
  // only failure is at the last header.
  const CheckOutcome out = CheckOf(host, "3\r\n" + kCleanRest);
  EXPECT_EQ(out.status, 75);
  EXPECT_TRUE(
      Contains(out.lines, "    a run fails here: Path/File access error (75)"))
      << host.standard_output;
  EXPECT_FALSE(Contains(out.lines, kStopsHere)) << host.standard_output;
  // Both headers ahead of the failure count as written, though the dry run writes neither.
  EXPECT_EQ(out.lines.back(),
            "Headers a run would write: 2; a run would fail at directory 3, "
            "writing \"DIR3.HED\": Path/File access error (75); no warnings");
}

TEST(CheckRunTest, TheFirstOfSeveralFailuresEndsTheReportAndGivesTheStatus) {
  FakeHost host;
  // Set before `CheckOf`, whose `try_emplace` keeps a listing that is already there and fills in
  // only the others.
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
  // DIR2.HED is still planned in its own lines although a run would not get that far; only the
  // last line leaves it out of the count.
  EXPECT_TRUE(Contains(out.lines,
                       "    header \"DIR2.HED\": missing, would be "
                       "created"));
  EXPECT_TRUE(
      Contains(out.lines, "    a run fails here: Path/File access error (75)"));
  // The failure at DIR3.HED has its own line but no second note.
  EXPECT_EQ(std::count(out.lines.begin(), out.lines.end(), kStopsHere), 1);
  // The failure is at the first directory, so no header comes before it and the count is 0. The
  // status is 13, that of DIR1, and not the 75 met later.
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
    // Plain `char` may be signed, and a byte such as 9B would then be negative and miss every
    // comparison with 0x80 and above.
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next =
        i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    // LF is let through as the report's line end; CR, TAB and ESC are caught here.
    if ((c < 0x20 && c != '\n') || c == 0x7F) return i;
    if (c >= 0x80 && c <= 0x9F) return i;  // not after a lead byte below
    // Must come before the skip below, which would step over the second byte. C2 9B is the control
    // U+009B, while C2 A2, the cent sign, passes.
    if (c == 0xC2 && next >= 0x80 && next <= 0x9F) return i;
    if (c >= 0xC0) {
      // Steps over continuation bytes, those of the form 10xxxxxx, so they are not taken for raw
      // C1 bytes. The arrow U+2192 is E2 86 92, and both 86 and 92 lie between 80 and 9F. `i`
      // stops on the last of them and the loop moves on from there.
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
    // The answer is the same for whatever prefix is asked about, so the hostile folder name is
    // certain to be offered to the report.
    return {.drive_mapped = true, .folder = folder_, .folder_exists = true};
  }

 private:
  std::string folder_;
};

// Every text from QAV.CFG or the host shows quoted, byte by byte as its
// glyph: no escape sequence, BEL or C1 control reaches the terminal.
TEST(CheckRunTest, TextsFromTheConfigurationAndTheHostCarryNoControl) {
  // A title sequence ended by BEL, a screen clear, a raw C1 byte and the same control as UTF-8.
  // The literal is split after \x9b because a hex escape takes every hex digit that follows, and
  // "31" would be read as part of it.
  const std::string hostile =
      "\x1b]0;title\x07\x1b[2J\x9b"
      "31m\xc2\x9b";
  // The same bytes are tried inside a drive path and as a bare prefix.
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
    // Each byte shows as its code page 437 glyph: 1B as ←, 07 as •, 9B as ¢. The pair C2 9B
    // becomes two glyphs, ┬ and ¢, so it is not decoded as one character.
    EXPECT_NE(report.find("the folder \"/srv/←]0;title•←[2J¢31m┬¢/\""),
              std::string::npos)
        << report;
  }
}

// Lines ending in LF alone, byte order marks, UTF-8 text and misaligned
// size columns: each named in its file, with what to write instead, while
// the report goes on as a run would.
TEST(CheckRunTest, TheTrapsOfEachFileAreNamedWithTheirFix) {
  const std::string kLfFix = "; write CR LF line ends: qav40 --fix 'DIR1'";
  // The size column is seven bytes wide and is counted in bytes, so whatever shifts the text, a
  // longer name, a comma or a character of several bytes, changes the number that is read.
  const std::string kMisplaced =
      "; a run reads the size from columns 15 to 21 alone, so write it "
      "right-aligned, its last digit in column 21, with no comma or TAB "
      "before it";
  const std::string kConfigFix = "qav40 --fix 'QAV.CFG'";
  // Where sizes are out of place, the totals show what a run really reads from columns 15 to 21.
  // In "A.ZIP          1234567" the number starts at column 16, so its last digit falls outside
  // and 123456 is read. "12 345" reads as 12345, since the blank is skipped, and "1,234,567"
  // leaves "34,567" in the column, which stops at the comma and gives 34. With the sound 41236 the
  // sum is 177071.
  const struct {
    const char* what;
    // The whole of QAV.CFG. Cases about a listing use the clean one, so that their warnings can
    // come from DIR1 alone.
    std::string config;
    // A byte order mark adds three bytes before the text. The comment "% Files   1234 5678" then
    // no longer begins with "%" and counts as an entry: columns 15 to 21 hold "234 567", read as
    // 234567, and with the 100 of A.ZIP the total is 234667. In the next case 41236 moves to
    // columns 19 to 23, so only 412 is read, and 412 + 100 gives 512.
    std::string dir1;
    // They must stand next to each other in the report, so a warning that appears between them or
    // in another place fails the case.
    std::vector<std::string> lines;  // in this order
    // Counted over the whole report, including warnings that `lines` does not list. The
    // configuration with a count of 0 lists one of its 7: the other six are the count and five
    // colour codes.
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
         // Each piece is 10 bytes, so the text stops at the first multiple of 10 above the limit.
         // With LF alone between the pieces a run sees one line of that length, which is more than
         // it can hold.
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
    // Placed first, because `CheckOf` does not replace a listing that exists. DIR2 and DIR3 get
    // the clean one-entry listing.
    host.files["DIR1"] = c.dir1;
    const CheckOutcome out = CheckOf(host, c.config);
    EXPECT_TRUE(ContainsRun(out.lines, c.lines)) << host.standard_output;
    // An exact count, so a trap named twice or a warning raised without cause fails even when the
    // expected lines are all there.
    EXPECT_EQ(WarningCount(out.lines), c.warnings) << host.standard_output;
    // The expected status follows from the last expected line: only the listing that is too long
    // ends in "(14)". In the other cases the status is 0, so warnings alone do not change it.
    EXPECT_EQ(out.status, c.lines.back().ends_with("(14)") ? 14 : 0);
  }
}

TEST(CheckRunTest, AFixNamesTheFileAsOneShellWord) {
  FakeHost host;
  // The third configuration line is the prefix "it's ", and DIR1 is added to it, so the name holds
  // both an apostrophe and a blank.
  host.files["it's DIR1"] = "A.ZIP         100\n";
  const CheckOutcome out = CheckOf(
      host,
      "1\r\nOne\r\nit's \r\nT1\r\nT2\r\n@X1F\r\n@X2E\r\n@X3D\r\n@X4C\r\n"
      "@X5B\r\n");
  // In a POSIX shell nothing can be escaped inside single quotes. The word therefore closes the
  // quote, adds \' and opens it again: 'it'\''s DIR1' reaches the command as it's DIR1.
  EXPECT_TRUE(Contains(out.lines,
                       "        warning: its lines end in LF alone, so it is "
                       "read as one line where an editor shows 1 line; write "
                       "CR LF line ends: qav40 --fix 'it'\\''s DIR1'"))
      << host.standard_output;
}

}  // namespace
}  // namespace qav
