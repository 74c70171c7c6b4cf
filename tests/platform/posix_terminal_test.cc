// SPDX-License-Identifier: MIT
// Whether the terminal takes UTF-8, as the real host decides it from the
// locale variables of its environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/posix_host.h"

namespace qav {
namespace {

// Sets or clears LC_ALL, LC_CTYPE and LANG for one test and puts back what
// they were at its end.
class LocaleVariables {
 public:
  LocaleVariables() {
    for (int i = 0; i < kCount; ++i) {
      if (const char* value = std::getenv(kNames[i])) saved_[i] = value;
    }
  }
  LocaleVariables(const LocaleVariables&) = delete;
  LocaleVariables& operator=(const LocaleVariables&) = delete;
  ~LocaleVariables() {
    for (int i = 0; i < kCount; ++i) Set(i, saved_[i]);
  }

  // nullptr leaves the variable unset.
  void SetAll(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* values[kCount] = {lc_all, lc_ctype, lang};
    for (int i = 0; i < kCount; ++i) {
      Set(i, values[i] == nullptr ? std::nullopt
                                  : std::optional<std::string>(values[i]));
    }
  }

 private:
  static constexpr int kCount = 3;
  static constexpr const char* kNames[kCount] = {"LC_ALL", "LC_CTYPE", "LANG"};

  static void Set(int i, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(kNames[i], value->c_str(), 1);
    } else {
      ::unsetenv(kNames[i]);
    }
  }

  std::optional<std::string> saved_[kCount];
};

TEST(PosixTerminalTest, TheFirstLocaleVariableSetDecidesUtf8) {
  // LC_ALL, then LC_CTYPE, then LANG: the first set and not empty decides;
  // its codeset is UTF-8 in either spelling, in any case.
  const struct {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  } kCases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, "en_US.utf8", true},
      {nullptr, nullptr, "C.UTF8", true},
      {nullptr, nullptr, "de_DE.utf-8@euro", true},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, "en_US.ISO-8859-1", false},
      {nullptr, nullptr, "ru_RU.KOI8-R", false},
      {nullptr, nullptr, "en_US.UTF-16", false},
      {nullptr, nullptr, "", false},
      {nullptr, "C.utf8", nullptr, true},
      {nullptr, "C.utf8", "C", true},
      {nullptr, "C", "en_US.UTF-8", false},
      {nullptr, "", "en_US.UTF-8", true},
      {"en_US.utf8", "C", "C", true},
      {"C", "en_US.UTF-8", "en_US.UTF-8", false},
      {"POSIX", nullptr, "C.utf8", false},
      {"", "C", "en_US.UTF-8", false},
      {"", "", "en_US.utf8", true},
      {"", "", "", false},
      {"ja_JP.eucJP", "C.UTF-8", nullptr, false},
  };
  LocaleVariables variables;
  PosixHost host;
  for (const auto& c : kCases) {
    const auto shown = [](const char* value) {
      return value == nullptr ? std::string("unset")
                              : "\"" + std::string(value) + "\"";
    };
    SCOPED_TRACE("LC_ALL " + shown(c.lc_all) + ", LC_CTYPE " +
                 shown(c.lc_ctype) + ", LANG " + shown(c.lang));
    variables.SetAll(c.lc_all, c.lc_ctype, c.lang);
    EXPECT_EQ(host.TerminalTakesUtf8(), c.utf8);
  }
}

}  // namespace
}  // namespace qav
