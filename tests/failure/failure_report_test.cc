/*
 * Pins the failure report byte for byte: the address prints as two four-digit upper-case hex
 * halves, so 0x0001A2B3 gives 0001:A2B3 with its leading zeros.
 */
#include "failure/failure_report.h"

#include <gtest/gtest.h>

namespace qav {
namespace {

TEST(FailureReportTest, ReportLineByteForByte) {
  EXPECT_EQ(FailureReport(FailureNumber::kFileNotFound, 0x0001A2B3),
            "\r\nFile not found in module QAV40    at address 0001:A2B3\r\n");
  EXPECT_EQ(FailureReport(FailureNumber::kPathFileAccessError, 0xFEDC0012),
            "\r\nPath/File access error in module QAV40    at address "
            "FEDC:0012\r\n");
}

}  // namespace
}  // namespace qav
