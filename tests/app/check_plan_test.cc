// SPDX-License-Identifier: MIT
// The dry run's plan against an in-memory host: the headers a run wrote
// before, then changed as a later day, a grown listing, another layout or a
// refused read leave them, against the lines the dry run prints for each
// and the counts of its last line; each old header is read once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/check_run.h"
#include "app/program.h"
#include "header/header_template.h"
#include "tests/support/builders.h"
#include "tests/support/fake_host.h"
#include "tests/support/forwarding_host.h"

namespace qav {
namespace {

const std::string kConfig = ConfigFileText("3", {"One", "Two", "Three"});

// A host whose three headers a run has written on 01-02-1993.
FakeHost WithHeadersWritten() {
  FakeHost host;
  // The configuration and the three listings must be in place before the run, which reads them to
  // fill the headers.
  host.files["QAV.CFG"] = kConfig;
  for (const std::string_view name : kThreeListings) {
    host.files[std::string(name)] = kOneEntryListing;
  }
  // The program itself writes the headers, so the cases work on its real layout and not on a copy
  // kept here. The check is an EXPECT because gtest's ASSERT macros cannot stand in a function
  // that returns a value.
  EXPECT_EQ(RunProgram(host), 0) << host.standard_error;
  // Drops what the run printed, so that the searches below see the dry run's report alone.
  host.standard_output.clear();
  return host;
}

// The report's lines from the line of `header` to the next directory's.
std::string PlanOf(const std::string& report, std::string_view header) {
  // The closing quote makes the whole name match, and the leading blanks tie the match to the
  // header's own line.
  const std::size_t start =
      report.find("    header \"" + std::string(header) + "\"");
  // An absent header gives an empty text, which fails the comparison and shows the report;
  // `substr` from npos would throw instead.
  if (start == std::string::npos) return "";
  // After the last directory this finds nothing and is npos, so the smaller position, the one
  // before the summary, ends the text.
  const std::size_t end = report.find("\nDirectory", start);
  const std::size_t last = report.rfind("\nHeaders a run would write");
  // Both patterns begin with the line end before them, and adding 1 keeps it in the result. With
  // `start` 100 and that line end at 180, 81 characters are taken, 100 to 180.
  return report.substr(start, std::min(end, last) + 1 - start);
}

// Refuses to open any header for reading, as a host refuses a file its
// mode keeps from the runner.
class HeaderReadRefusingHost final : public ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  HostFile OpenForReading(std::string_view name) override {
    // Refused before forwarding, so the wrapped host is not asked for the header. Names with
    // another ending pass through, which leaves the configuration and the listings readable.
    if (name.ends_with(".HED")) RaiseFailure(FailureNumber::kPermissionDenied);
    return ForwardingHost::OpenForReading(name);
  }
};

struct PlanCase {
  const char* what;
  // Applied once the headers are written and before the dry run.
  std::function<void(FakeHost&)> change;
  std::string plan;  // the lines of DIR2.HED
  // The counts for all three headers in the report's last line, where `plan` covers one header.
  std::string verdict;
};

TEST(CheckPlanTest, EachHeaderSaysWhatARunWouldChangeInIt) {
  const std::string kHead = "    header \"DIR2.HED\": exists, would be ";
  const PlanCase kCases[] = {
      {"the same day, the same listings", [](FakeHost&) {},
       kHead + "rewritten: unchanged\n", "3 (3 unchanged)"},
      {"a later day",
       [](FakeHost& host) {
         // The fields are year, month, day, and the header shows the month first: 01-04-2027. All
         // three headers carry the date, so all three count as changed in it.
         host.today = {2027, 1, 4};
       },
       kHead + "rewritten: only the date (01-02-1993 \u2192 01-04-2027)\n",
       "3 (3 only the date)"},
      {"a listing that gained a file",
       [](FakeHost& host) { host.files["DIR2"] += EntryLine("B.ZIP", "6546"); },
       kHead + "rewritten, changing:\n"
               "        Files 1 \u2192 2\n"
               "        Bytes 100 \u2192 6646\n",
       "3 (1 changed, 2 unchanged)"},
      {"a new description and a colour code",
       [](FakeHost& host) {
         // The header on the host still holds "Two", so only the configuration's side of this
         // field moves.
         host.files["QAV.CFG"] =
             ConfigFileText("3", {"One", "Second one", "Three"});
         std::string& header = host.files["DIR2.HED"];
         // Overwrites the frame's colour code, the first four bytes, with as many bytes. The file
         // keeps its length and is still compared field by field.
         header.replace(0, 4, "@X4F");
       },
       kHead + "rewritten, changing:\n"
               "        description \"Two\" \u2192 \"Second one\"\n"
               "        colour of the frame \"@X4F\" \u2192 \"@X1F\"\n",
       "3 (1 changed, 2 unchanged)"},
      {"a header of another directory's number",
       [](FakeHost& host) { host.files["DIR2.HED"] = host.files["DIR3.HED"]; },
       kHead + "rewritten, changing:\n"
               "        Directory 3 \u2192 2\n"
               "        description \"Three\" \u2192 \"Two\"\n",
       "3 (1 changed, 2 unchanged)"},
      {"a shorter file",
       [](FakeHost& host) { host.files["DIR2.HED"].resize(701); },
       kHead + "replaced whole: its 701 bytes are not a header of this "
               "layout\n",
       "3 (2 unchanged, 1 replaced whole)"},
      {"a longer file",
       [](FakeHost& host) { host.files["DIR2.HED"] += "\r\n"; },
       kHead + "replaced whole: its more than 702 bytes are not a header of "
               "this layout\n",
       "3 (2 unchanged, 1 replaced whole)"},
      {"a file of other bytes",
       [](FakeHost& host) {
         // The length is right and the content is not, so this shows that length alone does not
         // make a file a header.
         host.files["DIR2.HED"] = std::string(kHeaderFileBytes, 'x');
       },
       kHead + "replaced whole: its 702 bytes are not a header of this "
               "layout\n",
       "3 (2 unchanged, 1 replaced whole)"},
      {"an empty file", [](FakeHost& host) { host.files["DIR2.HED"].clear(); },
       kHead + "replaced whole: its 0 bytes are not a header of this "
               "layout\n",
       "3 (2 unchanged, 1 replaced whole)"},
      {"a missing header among existing ones",
       [](FakeHost& host) { host.files.erase("DIR2.HED"); },
       "    header \"DIR2.HED\": missing, would be created\n",
       "3 (1 new, 2 unchanged)"},
  };
  for (const PlanCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new host for each case, so no change reaches the next one.
    FakeHost host = WithHeadersWritten();
    c.change(host);
    const auto before = host.files;
    EXPECT_EQ(RunCheck(host), 0);
    EXPECT_EQ(PlanOf(host.standard_output, "DIR2.HED"), c.plan)
        << host.standard_output;
    // Includes the normal end and the absence of warnings: an odd or missing old header is no
    // failure and no trap.
    EXPECT_NE(
        host.standard_output.find("Headers a run would write: " + c.verdict +
                                  "; a run would end normally; no "
                                  "warnings\n"),
        std::string::npos)
        << host.standard_output;
    // The dry run works on the very files a run would rewrite, so equality with the copy shows it
    // wrote none.
    EXPECT_EQ(host.files, before);
  }
}

TEST(CheckPlanTest, AHeaderThatCannotBeReadIsRewrittenWithItsReason) {
  FakeHost fake = WithHeadersWritten();
  HeaderReadRefusingHost host(fake);
  // An old header that cannot be read does not fail the dry run; the status stays 0.
  EXPECT_EQ(RunCheck(host), 0);
  EXPECT_EQ(PlanOf(fake.standard_output, "DIR1.HED"),
            "    header \"DIR1.HED\": exists, would be rewritten; what it "
            "holds cannot be read here (Permission denied), so what changes "
            "is not shown\n")
      << fake.standard_output;
  EXPECT_NE(fake.standard_output.find("Headers a run would write: 3 (3 not "
                                      "read); a run would end normally"),
            std::string::npos)
      << fake.standard_output;
}

TEST(CheckPlanTest, HeadersAfterTheFailureARunStopsAtAreNotCounted) {
  FakeHost host = WithHeadersWritten();
  host.files.erase("DIR2");
  // The missing listing's error number is the status. DIR3.HED exists and is unchanged, yet only
  // DIR1.HED, ahead of the failure, is counted.
  EXPECT_EQ(RunCheck(host), 53);
  EXPECT_NE(host.standard_output.find("Headers a run would write: 1 (1 "
                                      "unchanged); a run would fail at "
                                      "directory 2"),
            std::string::npos)
      << host.standard_output;
}

// Counts the reads of each file and the bytes each asks for.
class ReadCountingHost final : public ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  std::vector<std::size_t> header_reads;
  HostFile OpenForReading(std::string_view name) override {
    const HostFile file = ForwardingHost::OpenForReading(name);
    // Remembers the handle, since `ReadBlock` is given no name to tell a header by.
    if (name.ends_with(".HED")) headers_.push_back(file);
    return file;
  }
  std::size_t ReadBlock(HostFile file, char* buffer,
                        std::size_t size) override {
    if (std::find(headers_.begin(), headers_.end(), file) != headers_.end()) {
      // Notes the size asked for, not the bytes returned, so a short file does not hide an
      // oversized request.
      header_reads.push_back(size);
    }
    return ForwardingHost::ReadBlock(file, buffer, size);
  }

 private:
  std::vector<HostFile> headers_;
};

TEST(CheckPlanTest, EachOldHeaderIsReadOnceAndClosed) {
  FakeHost fake = WithHeadersWritten();
  fake.files["DIR3.HED"] = std::string(5000, 'x');
  ReadCountingHost host(fake);
  EXPECT_EQ(RunCheck(host), 0);
  // One request for each header, of 703 bytes: the 702 of the layout and one more, which tells a
  // longer file from one of the right length. The 5000 bytes of DIR3.HED are therefore not read
  // whole.
  EXPECT_EQ(host.header_reads, std::vector<std::size_t>(3, 703));
  EXPECT_EQ(fake.OpenCount(), 0u);
}

}  // namespace
}  // namespace qav
