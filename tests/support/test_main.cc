// SPDX-License-Identifier: MIT
// The main of every test binary: each test runs in a fresh folder of its
// own, its working folder for the test, so that a name that a fault turns
// relative (or a test's own relative name) lands there, never in the build
// tree where ctest starts the binary. A test that leaves anything in that
// folder, or that makes a name in the folder ctest started the binary in,
// fails the binary, naming what it left.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "tests/support/scratch_dir.h"

namespace {

class ScratchWorkingFolder final : public ::testing::EmptyTestEventListener {
 public:
  bool clean() const { return clean_; }

 private:
  // The names in `folder`.
  static std::set<std::string> NamesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(folder, error)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  void OnTestStart(const ::testing::TestInfo& /*test*/) override {
    std::error_code error;
    started_in_ = std::filesystem::current_path(error);
    names_there_ = NamesIn(started_in_);
    folder_.emplace();
    std::filesystem::current_path(folder_->path(), error);
    if (error) {
      std::fprintf(stderr, "cannot work in %s: %s\n",
                   folder_->path().string().c_str(), error.message().c_str());
      clean_ = false;
    }
  }

  void OnTestEnd(const ::testing::TestInfo& test) override {
    std::error_code error;
    std::filesystem::current_path(started_in_, error);
    std::string left;
    for (const std::string& name : NamesIn(folder_->path())) {
      left += " " + name;
    }
    std::string made;
    for (const std::string& name : NamesIn(started_in_)) {
      if (!names_there_.contains(name)) made += " " + name;
    }
    if (!left.empty() || !made.empty()) {
      std::fprintf(stderr,
                   "%s.%s left files where no test writes: in its working "
                   "folder:%s; beside the test binary:%s\n",
                   test.test_suite_name(), test.name(),
                   left.empty() ? " none" : left.c_str(),
                   made.empty() ? " none" : made.c_str());
      clean_ = false;
    }
    folder_.reset();
  }

  std::filesystem::path started_in_;
  std::set<std::string> names_there_;  // in `started_in_` at the start
  std::optional<qav::ScratchDir> folder_;
  bool clean_ = true;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qav::FromStartFolder(".");  // fixes the folder the binary started in
  auto* folder = new ScratchWorkingFolder;  // owned by the listeners
  ::testing::UnitTest::GetInstance()->listeners().Append(folder);
  const int status = RUN_ALL_TESTS();
  if (status != 0) return status;
  return folder->clean() ? 0 : 1;
}
