// SPDX-License-Identifier: MIT
// The temporary names of a file replaced whole, the same on every host:
// for the narrow names of a POSIX host and the UTF-16 names of a Windows
// host alike.
#include "platform/temporary_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qav {
namespace {

// `text`, ASCII, in the characters of `Char`.
template <typename Char>
std::basic_string<Char> In(std::string_view text) {
  return std::basic_string<Char>(text.begin(), text.end());
}

template <typename Char>
class TemporaryNamesTest : public testing::Test {};

using CharTypes = testing::Types<char, wchar_t>;
TYPED_TEST_SUITE(TemporaryNamesTest, CharTypes);

TYPED_TEST(TemporaryNamesTest, TemporaryNameIsHiddenBesideTheFileWithTheId) {
  using Char = TypeParam;
  const auto name_for = [](std::string_view path, std::uint32_t process) {
    return TemporaryNameFor(std::basic_string_view<Char>(In<Char>(path)),
                            process);
  };
  EXPECT_EQ(name_for("DIR1.HED", 42), In<Char>(".DIR1.HED.qav40-42"));
  EXPECT_EQ(name_for("/srv/lists/Dir1.hed", 7),
            In<Char>("/srv/lists/.Dir1.hed.qav40-7"));
  EXPECT_EQ(name_for("/DIR1.HED", 7), In<Char>("/.DIR1.HED.qav40-7"));
  // A later try, where the first name is taken.
  EXPECT_EQ(TemporaryNameFor(std::basic_string_view<Char>(In<Char>("DIR1.HED")),
                             42, 3),
            In<Char>(".DIR1.HED.qav40-42-3"));
  EXPECT_EQ(TemporaryNamePrefix(std::basic_string_view<Char>(In<Char>("a/B"))),
            In<Char>("a/.B.qav40-"));
  const std::basic_string<Char> made = name_for("a/DIR1.HED", 9);
  const std::basic_string_view<Char> entry =
      std::basic_string_view<Char>(made).substr(
          LastComponentStart(std::basic_string_view<Char>(made)));
  EXPECT_EQ(LeftoverProcessOf(
                entry, std::basic_string_view<Char>(In<Char>("DIR1.HED"))),
            9u);
}

TYPED_TEST(TemporaryNamesTest, OnlyTheFilesOwnTemporaryNamesAreLeftovers) {
  using Char = TypeParam;
  struct Case {
    const char* entry;
    std::optional<std::uint32_t> process;
  };
  // clang-format off
  const Case cases[] = {
      {".DIR1.HED.qav40-1234",  1234},
      {".dir1.hed.qav40-1234",  1234},          // names are case-blind
      {".DIR1.HED.qav40-",      std::nullopt},  // no process id
      {".DIR1.HED.qav40-12x",   std::nullopt},
      {".DIR1.HED.qav40-0",     std::nullopt},
      {".DIR1.HED.qav40-012",   std::nullopt},
      {".DIR1.HED.qav40--5",    std::nullopt},
      {".DIR1.HED.qav40-1234-1", 1234},         // a later try
      {".DIR1.HED.qav40-1234-7", 1234},         // the last
      {".DIR1.HED.qav40-1234-8", std::nullopt}, // beyond the tries
      {".DIR1.HED.qav40-1234-0", std::nullopt},
      {".DIR1.HED.qav40-1234-",  std::nullopt},
      {".DIR1.HED.qav40-1234-12", std::nullopt},
      {".DIR1.HED.qav40-2147483647", 2147483647},    // the largest id
      {".DIR1.HED.qav40-2147483648", std::nullopt},  // no process has it
      {".DIR1.HED.qav40-99999999999999999999", std::nullopt},
      {".DIR11.HED.qav40-12",   std::nullopt},  // another header's
      {".DIR1.HE.qav40-12",     std::nullopt},
      {"DIR1.HED.qav40-12",     std::nullopt},  // not hidden: not ours
      {".DIR1.HED.other-12",    std::nullopt},
      {".DIR1.HED",             std::nullopt},
      {"",                      std::nullopt},
  };
  // clang-format on
  const std::basic_string<Char> file = In<Char>("DIR1.HED");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::basic_string<Char> entry = In<Char>(c.entry);
    EXPECT_EQ(LeftoverProcessOf(std::basic_string_view<Char>(entry),
                                std::basic_string_view<Char>(file)),
              c.process);
  }
}

}  // namespace
}  // namespace qav
