// SPDX-License-Identifier: MIT
// The whole viewer in process, from its command line to its exit status,
// against an in-memory host: what it takes from the host (the files, the
// date) and what it gives it (the forms shown, the problems said).
#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fake_host.h"
#include "tests/support/faulty_host.h"
#include "tests/support/forwarding_host.h"
#include "view/ansi_form.h"
#include "view/view_program.h"

namespace qav {
namespace {

int ViewWith(Host& host, const std::vector<std::string_view>& arguments) {
  return RunViewer(host, arguments);
}

// The record's date is the host's today as CCYYMMDD: a day and a month that
// differ tell the order apart.
TEST(ViewInProcessTest, TheAnsiRecordIsDatedTodayAsYearMonthDay) {
  FakeHost host;
  host.files["A.HED"] = "a\r\n";
  host.today = {2026, 3, 4};
  ASSERT_EQ(ViewWith(host, {"--ansi", "A.HED"}), 0) << host.standard_error;
  const std::string& out = host.standard_output;
  ASSERT_GE(out.size(), static_cast<std::size_t>(kSauceRecordBytes));
  const std::string record = out.substr(out.size() - kSauceRecordBytes);
  ASSERT_TRUE(record.starts_with("SAUCE00"));
  // After the id and version (7), title (35), author (20) and group (20).
  EXPECT_EQ(record.substr(82, 8), "20260304");
  EXPECT_EQ(host.opened, std::vector<std::string>{"read A.HED"});
}

// Each file that cannot be read is reported on the host's standard error,
// in its turn, and the others are shown; the status tells of the problem.
TEST(ViewInProcessTest, FilesThatCannotBeReadAreReportedInTurn) {
  FakeHost base;
  base.files["A.HED"] = "@X1Fone";
  base.files["B.HED"] = "two\r\n";
  base.files["C.HED"] = "three";
  FaultyHost host(base);
  host.FailCall(FileOperation::kOpenForReading, 2, EACCES);  // B.HED
  EXPECT_EQ(ViewWith(host, {"--plain", "A.HED", "B.HED", "MISSING.HED", "C.HED",
                            "x\x1b"}),
            1);
  EXPECT_EQ(base.both_streams,
            "one\n"
            "qav40-view: B.HED: Permission denied\n"
            "qav40-view: MISSING.HED: File not found\n"
            "three\n"
            "qav40-view: x\u2190: File not found\n");
  EXPECT_EQ(base.OpenCount(), 0u);
}

// A page's title names every file given, also one that cannot be read,
// which has no section; its sections are written as the files are read.
TEST(ViewInProcessTest, APageNamesEveryFileGivenInItsTitle) {
  FakeHost host;
  host.files["A.HED"] = "one";
  host.files["B.HED"] = "two";
  EXPECT_EQ(ViewWith(host, {"--html", "MISSING.HED", "A.HED", "B.HED"}), 1);
  EXPECT_EQ(host.standard_error, "qav40-view: MISSING.HED: File not found\n");
  const std::string& page = host.standard_output;
  EXPECT_NE(page.find("<title>MISSING.HED, A.HED, B.HED</title>"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<h2>MISSING.HED</h2>"), std::string::npos);
  EXPECT_LT(page.find("<h2>A.HED</h2>"), page.find("<h2>B.HED</h2>"));
  EXPECT_NE(page.find("<h2>B.HED</h2>"), std::string::npos);
  EXPECT_TRUE(page.ends_with("</html>\n"));
  // None is written when no file can be read.
  FakeHost none;
  EXPECT_EQ(ViewWith(none, {"--html", "MISSING.HED"}), 1);
  EXPECT_EQ(none.standard_output, "");
}

// Output that never reached the user is a problem, said once; once standard
// output refuses, no further file is read (a page is made of all of them
// before it is shown).
TEST(ViewInProcessTest, OutputThatStandardOutputRefusesIsAProblem) {
  const struct {
    std::vector<std::string_view> arguments;
    std::size_t files_read;
  } kCases[] = {
      {{"--plain", "A.HED", "B.HED"}, 1},
      {{"--ansi", "A.HED", "B.HED"}, 1},
      {{"--html", "A.HED", "B.HED"}, 2},
      {{"--version"}, 0},
      {{"--help"}, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments.front());
    FakeHost host;
    host.files["A.HED"] = "one";
    host.files["B.HED"] = "two";
    host.standard_output_refusal = ENOSPC;
    EXPECT_EQ(ViewWith(host, c.arguments), 1);
    EXPECT_EQ(host.standard_error,
              "qav40-view: standard output: No space left on device\n");
    EXPECT_EQ(host.opened.size(), c.files_read);
    EXPECT_EQ(host.OpenCount(), 0u);
  }
}

// Gives out of memory when it is to write a form: to standard output or
// to a file.
class MemoryLessHost final : public ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;

  void StoreStandardOutput(std::string_view) override {
    throw std::bad_alloc();
  }
  void StoreBlock(HostFile, const char*, std::size_t) override {
    throw std::bad_alloc();
  }
};

// Memory running out while a form is written is a problem: status 1 and
// the out-of-memory line, for the file being shown where there is one.
TEST(ViewInProcessTest, MemoryRunningOutWhileWritingIsAProblem) {
  const std::string each_file =
      "qav40-view: A.HED: out of memory\n"
      "qav40-view: B.HED: out of memory\n";
  const std::string whole = "qav40-view: out of memory\n";
  const struct {
    std::vector<std::string_view> arguments;
    std::string errors;
  } kCases[] = {
      {{"--plain", "A.HED", "B.HED"}, each_file},
      {{"--terminal", "A.HED", "B.HED"}, each_file},
      {{"--ansi", "A.HED", "B.HED"}, each_file},
      {{"--html", "A.HED", "B.HED"}, whole},
      {{"--png", "OUT.png", "A.HED"},
       QAV_VIEW_DRAWS_PICTURES ? "qav40-view: A.HED: out of memory\n" : ""},
      {{"--version"}, whole},
      {{"--help"}, whole},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments.front());
    if (c.errors.empty()) continue;  // not in this build
    FakeHost base;
    base.files["A.HED"] = "one";
    base.files["B.HED"] = "two";
    MemoryLessHost host(base);
    EXPECT_EQ(ViewWith(host, c.arguments), 1);
    EXPECT_EQ(base.standard_error, c.errors);
    EXPECT_EQ(base.standard_output, "");
    EXPECT_EQ(base.OpenCount(), 0u);
  }
}

// A bad command line is said on standard error with the way to the usage,
// nothing is shown and no file is read.
TEST(ViewInProcessTest, ABadCommandLineIsStatusTwo) {
  for (const std::vector<std::string_view>& arguments :
       std::vector<std::vector<std::string_view>>{{},
                                                  {"--bogus", "A.HED"},
                                                  {"--html", "--ansi", "A.HED"},
                                                  {"--colors=8", "A.HED"},
                                                  {"--png"}}) {
    SCOPED_TRACE(arguments.empty() ? "none" : arguments.front());
    FakeHost host;
    host.files["A.HED"] = "a";
    EXPECT_EQ(ViewWith(host, arguments), 2);
    EXPECT_TRUE(host.standard_error.starts_with("qav40-view: "))
        << host.standard_error;
    EXPECT_TRUE(host.standard_error.ends_with("Try 'qav40-view --help'.\n"))
        << host.standard_error;
    EXPECT_EQ(host.standard_output, "");
    EXPECT_TRUE(host.opened.empty());
  }
}

}  // namespace
}  // namespace qav
