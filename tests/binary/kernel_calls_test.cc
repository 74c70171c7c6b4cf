// SPDX-License-Identifier: MIT
// What a run asks the kernel of each file, seen through strace: each fact
// once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/binary/binary_run.h"
#include "tests/support/child_run.h"
#include "tests/support/scratch_dir.h"

namespace qav::binary {
namespace {

const std::filesystem::path kExamples = QAV_EXAMPLES_DIR;

// The lines of `trace` from the open of listing DIR<n> up to the open of
// the next listing: the calls of directory n.
std::vector<std::string> CallsOfDirectory(const std::string& trace, int n) {
  const std::string listing = "\"DIR" + std::to_string(n) + "\", ";
  const std::string next = "\"DIR" + std::to_string(n + 1) + "\", ";
  std::vector<std::string> calls;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const bool opens = line.starts_with("open");
    if (opens && line.find(next) != std::string::npos) break;
    if (!calls.empty() || (opens && line.find(listing) != std::string::npos)) {
      calls.push_back(line);
    }
  }
  return calls;
}

int CountMatching(const std::vector<std::string>& calls,
                  const std::regex& pattern) {
  int count = 0;
  for (const std::string& call : calls) {
    if (std::regex_search(call, pattern)) ++count;
  }
  return count;
}

std::string Joined(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls) text += call + "\n";
  return text;
}

// With its header there, a directory asks its listing's descriptor for its
// status once, with no question of its flags (a listing is a plain file,
// whose reads never wait), and looks its header up by name once.
TEST(KernelCallsTest, ADirectoryAsksEachFactOfItsFilesOnce) {
  if (!EmulatorWords().empty()) {
    GTEST_SKIP() << "strace would trace the emulator";
  }
  if (std::system("strace -V > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no strace";
  }
  ScratchDir dir;
  WriteRunFolder(kExamples, dir.path(), 3);
  ASSERT_EQ(RunChild(ProgramRequest(dir.path())).exit_status, 0);
  const std::string trace_path = dir.path().string() + ".trace";
  ChildRequest request({"strace", "-o", trace_path, QAV40_PROGRAM}, dir.path());
  request.built_program = false;
  const ChildRun run = RunChild(request);
  const std::string trace = ReadFileBytes(trace_path);
  std::filesystem::remove(trace_path);
  if (run.exit_status != 0 && run.errors.find("ptrace") != std::string::npos) {
    GTEST_SKIP() << "strace may not trace here: " << run.errors;
  }
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  const std::vector<std::string> calls = CallsOfDirectory(trace, 2);
  ASSERT_FALSE(calls.empty()) << trace;
  std::smatch opened;
  ASSERT_TRUE(std::regex_search(calls.front(), opened, std::regex("= (\\d+)$")))
      << calls.front();
  const std::string fd = opened[1].str();
  // The listing's own calls end with its close.
  std::vector<std::string> listing_calls;
  for (const std::string& call : calls) {
    listing_calls.push_back(call);
    if (call.starts_with("close(" + fd + ")")) break;
  }
  EXPECT_EQ(CountMatching(listing_calls,
                          std::regex("^(fstat|fstat64|newfstatat|fstatat64|"
                                     "statx)\\(" +
                                     fd + ", (\"\"|\\{)")),
            1)
      << Joined(calls);
  EXPECT_EQ(
      CountMatching(listing_calls, std::regex("^fcntl(64)?\\(" + fd + ", ")), 0)
      << Joined(calls);
  EXPECT_EQ(CountMatching(calls, std::regex("^(stat|lstat|stat64|lstat64|"
                                            "newfstatat|fstatat64|statx)\\("
                                            "[^\"]*\"DIR2\\.HED\"")),
            1)
      << Joined(calls);
}

}  // namespace
}  // namespace qav::binary
