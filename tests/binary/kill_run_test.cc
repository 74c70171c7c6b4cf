// SPDX-License-Identifier: MIT
// A run over 101 directories killed with SIGKILL at random moments, 50
// times: every header must be its old or its new complete bytes, and the
// next run must leave no temporary file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/binary/binary_run.h"

namespace qav::binary {
namespace {

constexpr int kDirectories = 101;
// The kills are shared out among tests that run side by side, each over a
// folder of its own: a run under the sanitizers is slow.
constexpr int kKills = 50;
constexpr int kShares = 5;
constexpr int kKillsInAShare = kKills / kShares;
static_assert(kKillsInAShare * kShares == kKills);

using Clock = std::chrono::steady_clock;
using Headers = std::map<std::string, std::string>;

// The headers of the run folder: those a run writes, and those of an
// earlier day that the odd directories start with.
struct RunHeaders {
  Headers fresh;
  Headers initial;
};

// Runs the program three times over `folder` and gives the middle time.
void TimeCleanRuns(const ScratchDir& folder, Clock::duration& run_time) {
  std::vector<Clock::duration> times;
  for (int i = 0; i < 3; ++i) {
    const auto started = Clock::now();
    const ChildRun clean = RunChild(ProgramRequest(folder.path()));
    times.push_back(Clock::now() - started);
    ASSERT_EQ(clean.exit_status, 0) << clean.output;
  }
  std::sort(times.begin(), times.end());
  run_time = times[1];
}

// Takes the headers the clean runs wrote out of `folder` and puts a header
// of an earlier day in place for each odd directory.
RunHeaders TakeFreshPutEarlier(const ScratchDir& folder) {
  RunHeaders headers;
  for (int n = 1; n <= kDirectories; ++n) {
    const std::string name = HeaderName(n);
    headers.fresh[name] = ReadFileBytes(folder.path() / name);
    std::filesystem::remove(folder.path() / name);
    if (n % 2 == 1) {
      headers.initial[name] = EarlierDayHeader(headers.fresh[name]);
      WriteFileBytes(folder.path() / name, headers.initial[name]);
    }
  }
  return headers;
}

// The names a folder may hold after a run: what it held before, and every
// header.
std::set<std::string> NamesAfterARun(const ScratchDir& folder,
                                     const RunHeaders& headers) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.insert(entry.path().filename().string());
  }
  for (const auto& [name, bytes] : headers.fresh) names.insert(name);
  return names;
}

// Where a killed run left a header that is neither its old nor its new
// bytes, or took away an old one.
void AddHeadersNeitherOldNorNew(const ScratchDir& folder,
                                const RunHeaders& headers,
                                std::vector<std::string>& problems) {
  for (const auto& [name, bytes] : headers.fresh) {
    const auto path = folder.path() / name;
    const bool present = std::filesystem::exists(path);
    const auto old = headers.initial.find(name);
    if (!present && old == headers.initial.end()) continue;
    const std::string now = present ? ReadFileBytes(path) : std::string();
    if (present && (now == bytes ||
                    (old != headers.initial.end() && now == old->second))) {
      continue;
    }
    problems.push_back(name + (present
                                   ? " holds " + std::to_string(now.size()) +
                                         " bytes of neither header"
                                   : " is gone"));
  }
}

// Runs the program again over the folder of a killed run: it must end
// well, leave nothing but the names a run may leave, and every header
// complete.
void AddWhatTheNextRunLeaves(const ScratchDir& folder,
                             const RunHeaders& headers,
                             const std::set<std::string>& names,
                             std::vector<std::string>& problems) {
  const ChildRun next = RunChild(ProgramRequest(folder.path()));
  if (next.exit_status != 0) {
    problems.push_back("the next run ended with " +
                       std::to_string(next.exit_status) + ": " + next.output);
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    const auto fresh = headers.fresh.find(name);
    if (!names.contains(name)) {
      problems.push_back("after the next run, " + name + " is left");
    } else if (fresh != headers.fresh.end() &&
               ReadFileBytes(entry.path()) != fresh->second) {
      problems.push_back("after the next run, " + name + " is not complete");
    }
  }
}

class KillRunTest : public ::testing::TestWithParam<int> {};

TEST_P(KillRunTest, EveryHeaderIsOldOrNewAndTheNextRunLeavesNoTemporaryFile) {
  // The folder before each run: odd directories with a header of an
  // earlier day, even ones with none yet.
  ScratchDir reference;
  WriteRunFolder(QAV_EXAMPLES_DIR, reference.path(), kDirectories);
  Clock::duration run_time{};
  ASSERT_NO_FATAL_FAILURE(TimeCleanRuns(reference, run_time));
  const RunHeaders headers = TakeFreshPutEarlier(reference);
  const std::set<std::string> names = NamesAfterARun(reference, headers);

  const auto longest =
      std::chrono::duration_cast<std::chrono::microseconds>(run_time) * 6 / 5;
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  long latest = static_cast<long>(longest.count());
  std::printf(
      "a run takes %ld us; killing at random up to %ld us (seed %u)\n",
      static_cast<long>(
          std::chrono::duration_cast<std::chrono::microseconds>(run_time)
              .count()),
      static_cast<long>(longest.count()), seed);

  int bad_kills = 0;
  // Kills that come after the run has ended prove nothing: they are made
  // again, at moments no later than that end.
  int killed_while_running = 0;
  for (int kill = 0, attempts = 0;
       kill < kKillsInAShare && attempts < 4 * kKillsInAShare; ++attempts) {
    ScratchDir folder;
    std::filesystem::copy(reference.path(), folder.path());
    const StartedChild child = StartChild(ProgramRequest(folder.path()));
    const long wait_us = std::uniform_int_distribution<long>(0, latest)(random);
    std::this_thread::sleep_for(std::chrono::microseconds(wait_us));
    ::kill(child.pid, SIGKILL);
    const ChildRun killed = FinishChild(child);
    if (killed.signal != SIGKILL) {
      latest = std::max(wait_us, 1000L);
      continue;
    }
    ++kill;
    ++killed_while_running;
    std::vector<std::string> problems;
    AddHeadersNeitherOldNorNew(folder, headers, problems);
    AddWhatTheNextRunLeaves(folder, headers, names, problems);
    if (problems.empty()) continue;
    ++bad_kills;
    std::printf("kill %d after %ld us:\n", kill, wait_us);
    for (const std::string& problem : problems) {
      std::printf("    %s\n", problem.c_str());
    }
  }
  std::printf("%d of %d kills of a running program held\n",
              killed_while_running - bad_kills, killed_while_running);
  EXPECT_EQ(killed_while_running, kKillsInAShare);
  EXPECT_EQ(bad_kills, 0);
}

INSTANTIATE_TEST_SUITE_P(EachShare, KillRunTest,
                         ::testing::Range(1, kShares + 1),
                         [](const ::testing::TestParamInfo<int>& share) {
                           return "Share" + std::to_string(share.param) + "Of" +
                                  std::to_string(kShares);
                         });

}  // namespace
}  // namespace qav::binary
