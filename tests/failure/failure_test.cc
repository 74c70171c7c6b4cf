#include "failure/failure.h"

#include <gtest/gtest.h>

#include <map>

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

}  // namespace
}  // namespace qav
