// SPDX-License-Identifier: MIT
#include "failure/failure.h"

#include <gtest/gtest.h>

#include <map>

#include "failure/failure_report.h"
#include "failure/failure_scope.h"
#include "tests/support/failures.h"

namespace qav {
namespace {

TEST(FailureNumberTest, EveryFailureHasItsOneFixedText) {
  const std::map<int, std::string_view> expected = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {9, "Subscript out of range"},
      {13, "Type mismatch"},
      {14, "Out of string space"},
      {25, "Device fault"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  };
  std::map<int, std::string_view> table;
  for (const FailureTextRow& row : FailureTextTable()) {
    EXPECT_TRUE(table.emplace(static_cast<int>(row.number), row.text).second)
        << "number " << static_cast<int>(row.number) << " listed twice";
    EXPECT_EQ(FailureText(row.number), row.text);
  }
  EXPECT_EQ(table, expected);
}

TEST(FailureNumberTest, RaiseFailureThrowsTheNumberAndTheCallersAddress) {
  try {
    RaiseFailure(FailureNumber::kDiskFull);
    FAIL() << "RaiseFailure returned";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), FailureNumber::kDiskFull);
    EXPECT_STREQ(failure.what(), "Disk full");
    EXPECT_NE(failure.call_address(), 0u);
  }
}

TEST(FailureReportTest, ReportLineByteForByte) {
  EXPECT_EQ(FailureReport(FailureNumber::kFileNotFound, 0x0001A2B3),
            "\r\nFile not found in module QAV40    at address 0001:A2B3\r\n");
  EXPECT_EQ(FailureReport(FailureNumber::kPathFileAccessError, 0xFEDC0012),
            "\r\nPath/File access error in module QAV40    at address "
            "FEDC:0012\r\n");
}

TEST(FailureDiagnosticTest, NamesTheFileOrTheLineThenTheReason) {
  using enum FailureNumber;
  struct Case {
    FailureContext context;
    FailureNumber number;
    const char* line;
  };
  const Case cases[] = {
      {{"listing", "lists/DIR2", 0, 2, "No such file or directory"},
       kFileNotFound,
       "qav40: listing lists/DIR2: No such file or directory\n"},
      {{"", "QAV.CFG", 0, 13, "Permission denied"},
       kPathFileAccessError,
       "qav40: QAV.CFG: Permission denied\n"},
      // A failure of a line's content names the line, not the role.
      {{"listing", "lists/DIR4", 17, 0, "line longer than 32767 bytes"},
       kOutOfStringSpace,
       "qav40: lists/DIR4 line 17: line longer than 32767 bytes\n"},
      {{"", "", 0, 0, ""}, kOutOfMemory, "qav40: Out of memory\n"},
      {{"header", "DIR1.HED", 0, 0, ""},
       kBadFileNameOrNumber,
       "qav40: header DIR1.HED: Bad file name or number\n"},
      // Every byte but printable ASCII is shown in hex, the reason's too.
      {{"", "A\x1b[2J\t\\x\xff", 3000000000, 0, "\"\r\n\x7f\""},
       kTypeMismatch,
       "qav40: A\\x1B[2J\\x09\\x\\xFF line 3000000000: "
       "\"\\x0D\\x0A\\x7F\"\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureDiagnostic(Failure(c.number, 0, c.context)), c.line);
  }
}

// Scopes under way add what they know, the innermost first; what a raise
// or an inner scope gave is kept.
TEST(FailureScopeTest, ScopesAddWhatIsMissingInnermostFirst) {
  const auto raise_in_scopes = [](auto raise) {
    const FileInUse outer("listing", "DIR1");
    const FailureScopeOf line([](FailureNumber, FailureContext& context) {
      if (context.line == 0) context.line = 7;
    });
    const FailureScopeOf inner([](FailureNumber number, FailureContext& c) {
      if (c.reason.empty() && number == FailureNumber::kOverflow) {
        c.reason = "too big";
      }
    });
    raise();
  };
  const auto overflow = RaisedBy(
      [&] { raise_in_scopes([] { RaiseFailure(FailureNumber::kOverflow); }); });
  ASSERT_TRUE(overflow);
  EXPECT_EQ(FailureDiagnostic(*overflow), "qav40: DIR1 line 7: too big\n");
  const auto with_reason = RaisedBy([&] {
    raise_in_scopes([] { RaiseFailure(FailureNumber::kOverflow, "own"); });
  });
  ASSERT_TRUE(with_reason);
  EXPECT_EQ(with_reason->context().reason, "own");
  const auto host = RaisedBy([&] {
    raise_in_scopes([] {
      RaiseFailure(FailureNumber::kDiskFull, HostError{28, "No space"});
    });
  });
  ASSERT_TRUE(host);
  EXPECT_EQ(host->context().error_number, 28);
  EXPECT_EQ(host->context().role, "listing");
  // Once the scopes have ended, nothing of them is added.
  const auto after = RaisedBy([] { RaiseFailure(FailureNumber::kOverflow); });
  ASSERT_TRUE(after);
  EXPECT_EQ(FailureDiagnostic(*after), "qav40: Overflow\n");
}

// A scope of another file does not give its role to a failure already
// named for a file.
TEST(FailureScopeTest, AFileInUseNamesOnlyItsOwnFile) {
  const auto failure = RaisedBy([] {
    const FileInUse header("header", "DIR1.HED");
    const FailureScopeOf other([](FailureNumber, FailureContext& context) {
      context.file_name = "OTHER";
    });
    RaiseFailure(FailureNumber::kDiskFull);
  });
  ASSERT_TRUE(failure);
  EXPECT_EQ(FailureDiagnostic(*failure), "qav40: OTHER: Disk full\n");
}

}  // namespace
}  // namespace qav
