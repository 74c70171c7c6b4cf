// SPDX-License-Identifier: MIT
// An old header read back by the layout's fixed places: each field that
// differs is named once with its old and new texts, the date alone is told
// apart, and a file of another length or other fixed bytes is of another
// layout.
#include "header/header_changes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "header/directory_plan.h"
#include "header/header_template.h"
#include "tests/support/builders.h"

namespace qav {

void PrintTo(const FieldChange& change, std::ostream* out) {
  *out << change.field << " \"" << change.old_text << "\" -> \""
       << change.new_text << "\"";
}

namespace {

constexpr std::string_view kToday = "01-04-2027";

HeaderConfig SampleConfig() {
  HeaderConfig config = HeaderConfigOf({"Utilities", "Games"});
  config.title_text1 = "Riverside Library";
  config.title_text2 = "Weekly";
  config.frame_colour = "@X1F";
  config.ornament_colour = "@X1E";
  config.title_colour = "@X1B";
  config.value_colour = "@X1A";
  config.label_colour = "@X17";
  return config;
}

HeaderLines LinesOf(const HeaderConfig& config, int directory,
                    const ListingTotals& totals, std::string_view date) {
  return ComposeHeader(config, directory,
                       PlanOfTotals(config, directory, totals), date);
}

std::string BytesOf(const HeaderLines& lines) {
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bytes += (i == 0 ? "" : "\r\n") + lines[i];
  }
  return bytes;
}

struct ChangeCase {
  const char* what;
  // Makes the old header from the configuration and totals of the new.
  std::function<void(HeaderConfig&, int&, ListingTotals&, std::string&)> old;
  HeaderChangeKind kind;
  std::vector<FieldChange> fields;
};

TEST(HeaderChangesTest, EachFieldThatDiffersIsNamedOnceWithBothTexts) {
  using K = HeaderChangeKind;
  const ChangeCase kCases[] = {
      {"the same bytes", [](auto&, int&, auto&, auto&) {}, K::kUnchanged, {}},
      {"the date alone",
       [](auto&, int&, auto&, std::string& date) { date = "12-23-2026"; },
       K::kOnlyDate,
       {{"Updated", "12-23-2026", "01-04-2027"}}},
      {"the files and bytes",
       [](auto&, int&, ListingTotals& totals, auto&) {
         totals = {9, 424254};
       },
       K::kChanged,
       {{"Files", "9", "10"}, {"Bytes", "424254", "431000"}}},
      {"a title cut to its field",
       [](HeaderConfig& c, int&, auto&, auto&) {
         c.title_text1 = "A title longer than its own field of 34";
       },
       K::kChanged,
       {{"title 1", "A title longer than its own field", "Riverside Library"}}},
      {"the second title",
       [](HeaderConfig& c, int&, auto&, auto&) { c.title_text2 = "Daily"; },
       K::kChanged,
       {{"title 2", "Daily", "Weekly"}}},
      {"the description and the number of another directory",
       [](auto&, int& directory, auto&, auto&) { directory = 2; },
       K::kChanged,
       {{"Directory", "2", "1"}, {"description", "Games", "Utilities"}}},
      {"a colour code, in each of its slots",
       [](HeaderConfig& c, int&, auto&, auto&) { c.frame_colour = "@X4F"; },
       K::kChanged,
       {{"colour of the frame", "@X4F", "@X1F"}}},
      {"a colour code shorter than its slot",
       [](HeaderConfig& c, int&, auto&, auto&) { c.label_colour = "@X"; },
       K::kChanged,
       {{"colour of the labels", "@X", "@X17"}}},
      {"the date and a field",
       [](auto&, int&, ListingTotals& totals, std::string& date) {
         date = "12-23-2026";
         totals.file_count = 1;
       },
       K::kChanged,
       {{"Files", "1", "10"}, {"Updated", "12-23-2026", "01-04-2027"}}},
  };
  const HeaderConfig config = SampleConfig();
  const ListingTotals totals = {10, 431000};
  const HeaderLines lines = LinesOf(config, 1, totals, kToday);
  for (const ChangeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    HeaderConfig old_config = config;
    int old_directory = 1;
    ListingTotals old_totals = totals;
    std::string old_date(kToday);
    c.old(old_config, old_directory, old_totals, old_date);
    const std::string old_bytes =
        BytesOf(LinesOf(old_config, old_directory, old_totals, old_date));
    const HeaderChanges changes = CompareWithHeader(old_bytes, lines);
    EXPECT_EQ(changes.kind, c.kind);
    EXPECT_EQ(changes.fields, c.fields);
  }
}

TEST(HeaderChangesTest, AFileOfAnotherLengthOrOtherFixedBytesIsReplacedWhole) {
  const HeaderLines lines = LinesOf(SampleConfig(), 1, {10, 431000}, kToday);
  const std::string header = BytesOf(lines);
  ASSERT_EQ(header.size(), kHeaderFileBytes);
  std::string lf_ends = header;
  lf_ends.replace(lf_ends.find("\r\n"), 2, "\n ");
  std::string frame = header;
  frame[4] = 'x';  // the first corner, after line 1's colour code
  std::string mark = header;
  mark.replace(mark.find("MWZ"), 3, "ABC");
  std::string reset = header;
  reset.replace(reset.size() - 4, 4, "@X1F");
  for (const std::string& old :
       {std::string(), std::string("old"), header.substr(0, header.size() - 1),
        header + "\r\n", lf_ends, frame, mark, reset,
        std::string(kHeaderFileBytes, ' ')}) {
    const HeaderChanges changes = CompareWithHeader(old, lines);
    EXPECT_EQ(changes.kind, HeaderChangeKind::kOtherLayout) << old;
    EXPECT_TRUE(changes.fields.empty());
  }
}

}  // namespace
}  // namespace qav
