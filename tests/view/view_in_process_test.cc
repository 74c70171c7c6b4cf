// The whole viewer in process, from its command line to its exit status,
// against an in-memory host: what it takes from the host (the files, the
// date) and what it gives it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fake_host.h"
#include "view/ansi_form.h"
#include "view/view_program.h"

namespace qav {
namespace {

int ViewWith(FakeHost& host, const std::vector<std::string_view>& arguments) {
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

}  // namespace
}  // namespace qav
