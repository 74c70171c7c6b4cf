// SPDX-License-Identifier: MIT
// What the tests of the dry run (check_run_test.cc, check_config_test.cc)
// share: clean configurations, and a check's status and report lines.
#ifndef QAV_TESTS_APP_CHECK_OUTCOME_H_
#define QAV_TESTS_APP_CHECK_OUTCOME_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/check_run.h"
#include "tests/support/builders.h"
#include "tests/support/fake_host.h"

namespace qav {

// Lines 2 to 12 of a clean configuration of three directories.
inline const std::string kCleanRest =
    "One\r\nTwo\r\nThree\r\n\r\nTitle one\r\nTitle two\r\n"
    "@X1F\r\n@X2e\r\n@X3D\r\n@X4C\r\n@X5B\r\n";

// Lines 2 to `count` + 9 of a clean configuration of `count` directories.
inline std::string CleanRest(int count) {
  std::string rest;
  for (int i = 1; i <= count; ++i) rest += "D" + std::to_string(i) + "\r\n";
  return rest + "\r\nT1\r\nT2\r\n" + kColourLines;
}

// The lines of the report `text`, without their line ends.
inline std::vector<std::string> ReportLinesOf(const std::string& text) {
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
inline CheckOutcome CheckOf(FakeHost& host, const std::string& config) {
  host.files["QAV.CFG"] = config;
  for (const std::string_view name : kThreeListings) {
    host.files.try_emplace(std::string(name), kOneEntryListing);
  }
  const int status = RunCheck(host);
  return {status, ReportLinesOf(host.standard_output)};
}

inline bool Contains(const std::vector<std::string>& lines,
                     const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

inline int WarningCount(const std::vector<std::string>& lines) {
  int count = 0;
  for (const std::string& l : lines) {
    count += l.find("warning:") != std::string::npos ? 1 : 0;
  }
  return count;
}

}  // namespace qav

#endif  // QAV_TESTS_APP_CHECK_OUTCOME_H_
