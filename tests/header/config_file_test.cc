// SPDX-License-Identifier: MIT
#include "header/config_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "failure/failure_report.h"
#include "tests/support/failures.h"
#include "tests/support/fake_host.h"

namespace qav {
namespace {

// The lines of a configuration file joined with CR LF.
std::string ConfigBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

const std::vector<std::string> kThreeDirectories = {
    "3",       "Utilities", "Text files", "Games", "C:\\FILES\\", "Title 1",
    "Title 2", "@X1F",      "@X2E",       "@X3D",  "@X4C",        "@X5B"};

struct Expected {
  int count;
  std::string path, title1, title2;
  std::vector<std::string> codes;  // frame, ornament, title, value, label
  std::vector<std::string> descriptions;
};

struct ConfigCase {
  const char* name;
  std::string bytes;
  std::optional<Expected> expected;  // nothing: the failure below
  FailureNumber failure = FailureNumber::kOverflow;
};

std::vector<std::string> With(std::vector<std::string> lines, std::size_t at,
                              std::string text) {
  lines[at] = std::move(text);
  return lines;
}

std::vector<std::string> Numbered(int count, std::string first) {
  std::vector<std::string> lines = {std::move(first)};
  for (int i = 2; i <= count; ++i) lines.push_back("L" + std::to_string(i));
  return lines;
}

const Expected kThree = {3,
                         "C:\\FILES\\",
                         "Title 1",
                         "Title 2",
                         {"@X1F", "@X2E", "@X3D", "@X4C", "@X5B"},
                         {"Utilities", "Text files", "Games"}};

std::vector<ConfigCase> ConfigCases() {
  using enum FailureNumber;
  Expected commented = kThree;
  commented.codes[0] = "@X9A";
  Expected no_number = {0, "L2", "L3", "L4", {"L5", "L6", "L7", "L8", "L9"},
                        {}};
  Expected two = {
      2, "L4", "L5", "L6", {"L7", "L8", "L9", "L10", "L11"}, {"L2", "L3"}};
  Expected four = {4,
                   "L6",
                   "L7",
                   "L8",
                   {"L9", "L10", "L11", "L12", "L13"},
                   {"L2", "L3", "L4", "L5"}};
  Expected early = {
      3,  "C:\\FILES\\",        "",
      "", {"", "", "", "", ""}, {"Utilities", "Text files", "Games"}};
  Expected most = {
      101, "L103", "L104", "L105", {"L106", "L107", "L108", "L109", "L110"},
      {}};
  for (int i = 2; i <= 102; ++i)
    most.descriptions.push_back("L" + std::to_string(i));
  const std::vector<std::string> lines_of_101 = Numbered(120, "101");
  // clang-format off
  return {
      // name                    bytes                                         expected
      {"three directories",      ConfigBytes(kThreeDirectories),               kThree},
      {"colour with a comment",  ConfigBytes(With(kThreeDirectories, 7,
                                                  "@X9A frame colour")),       commented},
      {"empty file",             "",                                           Expected{0, "", "", "", {"", "", "", "", ""}, {}}},
      {"first line no number",   ConfigBytes(Numbered(12, "none")),            no_number},
      {"2.5 rounds to 2",        ConfigBytes(Numbered(12, "2.5")),             two},
      {"3.5 rounds to 4",        ConfigBytes(Numbered(14, "3.5")),             four},
      {"stops early",            ConfigBytes({"3", "Utilities", "Text files",
                                              "Games", "C:\\FILES\\"}),        early},
      {"120 lines, 101 dirs",    ConfigBytes(lines_of_101),                    most},
      {"count -1",               ConfigBytes(Numbered(12, "-1")),              std::nullopt, kSubscriptOutOfRange},
      {"count 102",              ConfigBytes(Numbered(12, "102")),             std::nullopt, kSubscriptOutOfRange},
      {"count 40000",            ConfigBytes(Numbered(12, "40000")),           std::nullopt, kOverflow},
      {"count 32767.5",          ConfigBytes(Numbered(12, "32767.5")),         std::nullopt, kOverflow},
      {"count -32768.5",         ConfigBytes(Numbered(12, "-32768.5")),        std::nullopt, kSubscriptOutOfRange},
      {"count 5.0%",             ConfigBytes(Numbered(12, "5.0%")),            std::nullopt, kTypeMismatch},
  };
  // clang-format on
}

TEST(ConfigFileTest, DerivesTheConfigurationFromTheLinesByTheirPlace) {
  for (const ConfigCase& c : ConfigCases()) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.files["QAV.CFG"] = c.bytes;
    LineFiles files(host);
    if (!c.expected) {
      EXPECT_FAILURE(LoadConfiguration(files), c.failure);
      EXPECT_EQ(host.OpenCount(), 0u) << "closed before deriving";
      continue;
    }
    const HeaderConfig config = LoadConfiguration(files);
    const Expected& e = *c.expected;
    EXPECT_EQ(host.OpenCount(), 0u);
    EXPECT_EQ(config.directory_count, e.count);
    EXPECT_EQ(config.listing_path, e.path);
    EXPECT_EQ(config.title_text1, e.title1);
    EXPECT_EQ(config.title_text2, e.title2);
    EXPECT_EQ(
        (std::vector<std::string>{config.frame_colour, config.ornament_colour,
                                  config.title_colour, config.value_colour,
                                  config.label_colour}),
        e.codes);
    ASSERT_EQ(config.directories.size(), e.descriptions.size());
    for (std::size_t i = 0; i < e.descriptions.size(); ++i) {
      EXPECT_EQ(config.directories[i].number_text, std::to_string(i + 1));
      EXPECT_EQ(config.directories[i].description, e.descriptions[i]);
    }
  }
}

TEST(ConfigFileTest, MissingConfigurationIsFileNotFound) {
  FakeHost host;
  LineFiles files(host);
  EXPECT_FAILURE(LoadConfiguration(files), FailureNumber::kFileNotFound);
  EXPECT_EQ(host.opened, std::vector<std::string>{"read QAV.CFG"});
}

// Every failure of the count names line 1 of the configuration and why.
TEST(ConfigFileTest, AFailedCountNamesItsLineAndWhy) {
  // A count line is quoted whole up to 40 bytes and cut after them.
  const std::string spaces34(34, ' ');
  const struct {
    std::string count;
    FailureNumber failure;
    std::string diagnostic;
  } cases[] = {
      {"102", FailureNumber::kSubscriptOutOfRange,
       "qav40: QAV.CFG line 1: directory count 102 is above 101\n"},
      {"-1", FailureNumber::kSubscriptOutOfRange,
       "qav40: QAV.CFG line 1: directory count -1 is below 0\n"},
      {"40000", FailureNumber::kOverflow,
       "qav40: QAV.CFG line 1: directory count \"40000\" is outside -32768 "
       "to 32767\n"},
      {"7.5%", FailureNumber::kTypeMismatch,
       "qav40: QAV.CFG line 1: directory count \"7.5%\" is not a whole "
       "number that fits\n"},
      {"1E999\x1b]0;", FailureNumber::kOverflow,
       "qav40: QAV.CFG line 1: directory count \"1E999\\x1B]0;\" is outside "
       "-32768 to 32767\n"},
      {"1E999                                              x",
       FailureNumber::kOverflow,
       "qav40: QAV.CFG line 1: directory count \"1E999                      "
       "             \"... is outside -32768 to 32767\n"},
      {"1E999" + spaces34 + "x", FailureNumber::kOverflow,
       "qav40: QAV.CFG line 1: directory count \"1E999" + spaces34 +
           "x\" is outside -32768 to 32767\n"},
      {"1E999" + spaces34 + " x", FailureNumber::kOverflow,
       "qav40: QAV.CFG line 1: directory count \"1E999" + spaces34 +
           " \"... is outside -32768 to 32767\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    FakeHost host;
    host.files["QAV.CFG"] = ConfigBytes({c.count});
    LineFiles files(host);
    const std::optional<Failure> failure =
        RaisedBy([&] { LoadConfiguration(files); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), c.failure);
    EXPECT_EQ(FailureDiagnostic(*failure), c.diagnostic);
  }
}

TEST(ConfigFileTest, ALongLineNamesItsLine) {
  FakeHost host;
  host.files["QAV.CFG"] =
      ConfigBytes({"1", "Utilities", "", std::string(40000, 'T')});
  LineFiles files(host);
  EXPECT_EQ(DiagnosticOf([&] { LoadConfiguration(files); }),
            "qav40: QAV.CFG line 4: line longer than 32767 bytes\n");
}

}  // namespace
}  // namespace qav
