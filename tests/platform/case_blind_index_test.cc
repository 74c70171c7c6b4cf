// SPDX-License-Identifier: MIT
// The table of one folder's names, found again without regard to case.
#include "platform/case_blind_index.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace qav {
namespace {

void CheckFinds(const CaseBlindIndex& table, const char* asked,
                const char* expected) {
  SCOPED_TRACE(asked);
  const std::optional<std::string_view> found = table.Find(asked);
  if (expected == nullptr) {
    EXPECT_FALSE(found.has_value());
  } else {
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, expected);
  }
}

// Every order of the same names finds the same name for each question:
// the exact one, else the first in byte order, else nothing.
TEST(CaseBlindIndexTest, FindsTheSameNameWhateverTheOrderOfInsertion) {
  std::vector<std::string> names = {"dIR1", "Dir1",      "dir2",  "DIR2",
                                    "dir3", "a\xE9",     "A\xC9", "x.y",
                                    "a-z",  "ABYZ.abyz", "@[`{"};
  struct Case {
    const char* asked;
    const char* found;  // nullptr: nothing
  };
  // clang-format off
  const Case cases[] = {
      // asked     found
      {"DIR1",     "Dir1"},     // 'D' before 'd'
      {"dir1",     "Dir1"},
      {"dIR1",     "dIR1"},     // exact, though not first in byte order
      {"dir2",     "dir2"},
      {"Dir2",     "DIR2"},
      {"DIR3",     "dir3"},
      {"A\xE9",    "a\xE9"},    // only ASCII letters fold
      {"a\xC9",    "A\xC9"},
      {"X.Y",      "x.y"},
      {"A-Z",      "a-z"},      // the first and last letters fold
      {"a-Z",      "a-z"},
      {"abyz.ABYZ", "ABYZ.abyz"},  // in a whole word of eight and after it
      {"@[`{",     "@[`{"},     // the bytes next to the letters do not
      {"`{@[",     nullptr},
      {"DIR",      nullptr},    // a prefix of a name
      {"DIR10",    nullptr},    // a name's extension
      {"",         nullptr},
  };
  // clang-format on
  std::sort(names.begin(), names.end());
  do {
    // One by one, and all at once as a folder read gives them.
    CaseBlindIndex one_by_one;
    CaseBlindIndex all_at_once;
    std::string block;
    for (const std::string& name : names) {
      one_by_one.Insert(name);
      block += name + '\0';
    }
    all_at_once.InsertAll(block, names.size());
    for (const Case& c : cases) {
      for (const CaseBlindIndex* table : {&one_by_one, &all_at_once}) {
        CheckFinds(*table, c.asked, c.found);
      }
    }
  } while (std::next_permutation(names.begin(), names.begin() + 5));
}

// A table that grew far past its first size still finds every name, and
// only those, in any case.
// A read folder's names, then names the run adds, past the first size.
TEST(CaseBlindIndexTest, ManyNamesAreEachFoundInAnyCase) {
  constexpr int kRead = 20000;
  constexpr int kNames = 50000;
  CaseBlindIndex table;
  std::string block;
  for (int n = 0; n < kRead; ++n) block += "name" + std::to_string(n) + '\0';
  table.InsertAll(block, kRead);
  for (int n = kRead; n < kNames; ++n) {
    table.Insert("name" + std::to_string(n));
  }
  for (int n = 0; n < kNames; ++n) {
    const std::string name = "NAME" + std::to_string(n);
    const std::optional<std::string_view> found = table.Find(name);
    ASSERT_TRUE(found.has_value()) << name;
    EXPECT_EQ(*found, "name" + std::to_string(n));
    ASSERT_FALSE(table.Find(name + "X").has_value()) << name;
  }
  EXPECT_FALSE(table.Find("NAME").has_value());
}

// A folder of exactly as many names as the table's first size, or twice
// or more that: a name it lacks is missed, and its names found, without
// the look-up running on. Guarded by an alarm in a child, so that a table
// left without an empty slot fails the test instead of holding it.
TEST(CaseBlindIndexTest, AFullFoldersMissEnds) {
  for (const std::size_t count : {64u, 128u, 1024u}) {
    SCOPED_TRACE(count);
    CaseBlindIndex table;
    std::string block;
    for (std::size_t n = 0; n < count; ++n) {
      block += "name" + std::to_string(n) + '\0';
    }
    table.InsertAll(block, count);
    EXPECT_EXIT(
        {
          ::alarm(10);
          bool right = !table.Find("ABSENT").has_value() &&
                       !table.Find("NAME" + std::to_string(count)).has_value();
          for (std::size_t n = 0; n < count; ++n) {
            right = right && table.Find("NAME" + std::to_string(n)) ==
                                 "name" + std::to_string(n);
          }
          std::_Exit(right ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "exit 1: a wrong answer; SIGALRM: a look-up that never ended";
  }
}

// The last name of a block given without its NUL byte stays apart from
// the names added after it.
TEST(CaseBlindIndexTest, ABlockWithoutItsLastNulKeepsItsLastName) {
  CaseBlindIndex table;
  table.InsertAll(std::string("a\0b", 3), 2);
  table.Insert("c");
  table.InsertAll(std::string("d"), 1);
  table.Insert("e");
  CheckFinds(table, "B", "b");
  CheckFinds(table, "C", "c");
  CheckFinds(table, "D", "d");
  CheckFinds(table, "BC", nullptr);
  CheckFinds(table, "DE", nullptr);
}

TEST(CaseBlindIndexTest, AnEmptyTableFindsNothing) {
  const CaseBlindIndex table;
  EXPECT_FALSE(table.Find("DIR1").has_value());
}

}  // namespace
}  // namespace qav
