// SPDX-License-Identifier: MIT
// Runs that meet in one folder: two started at the same moment, and a
// reader that opens the headers over and over while runs rewrite them.
// Neither may ever see or leave anything but a complete header.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

#include "tests/binary/binary_run.h"

namespace qav::binary {
namespace {

constexpr int kDirectories = 3;
constexpr int kRounds = 50;

// The headers a run writes today in a folder of `count` directories.
std::vector<std::string> CleanHeaders(int count) {
  ScratchDir folder;
  WriteRunFolder(QAV_EXAMPLES_DIR, folder.path(), count);
  const ChildRun run = RunChild(ProgramRequest(folder.path()));
  EXPECT_EQ(run.exit_status, 0) << run.output;
  std::vector<std::string> headers(1);
  for (int n = 1; n <= count; ++n) {
    headers.push_back(ReadFileBytes(folder.path() / HeaderName(n)));
  }
  return headers;
}

TEST(RunRacesTest, TwoRunsStartedTogetherBothEndWellAndLeaveWholeHeaders) {
  const std::vector<std::string> clean = CleanHeaders(kDirectories);
  int bad_rounds = 0;
  for (int round = 0; round < kRounds; ++round) {
    ScratchDir folder;
    WriteRunFolder(QAV_EXAMPLES_DIR, folder.path(), kDirectories);
    // Every other round starts over headers of an earlier day.
    if (round % 2 == 1) {
      for (int n = 1; n <= kDirectories; ++n) {
        WriteFileBytes(folder.path() / HeaderName(n),
                       EarlierDayHeader(clean[static_cast<std::size_t>(n)]));
      }
    }
    const ChildRequest request = ProgramRequest(folder.path());
    const StartedChild first = StartChild(request);
    const StartedChild second = StartChild(request);
    const ChildRun first_run = FinishChild(first);
    const ChildRun second_run = FinishChild(second);
    std::vector<std::string> problems;
    for (const ChildRun* run : {&first_run, &second_run}) {
      if (!run->exited || run->exit_status != 0) {
        problems.push_back("a run ended with status " +
                           std::to_string(run->exit_status) + ", signal " +
                           std::to_string(run->signal) + ": " + run->output);
      }
    }
    for (int n = 1; n <= kDirectories; ++n) {
      const auto path = folder.path() / HeaderName(n);
      if (ReadFileBytes(path) != clean[static_cast<std::size_t>(n)]) {
        problems.push_back(HeaderName(n) + " is not a complete header");
      }
    }
    if (std::distance(std::filesystem::directory_iterator(folder.path()),
                      std::filesystem::directory_iterator()) !=
        1 + 2 * kDirectories) {
      problems.push_back(
          "a file other than the configuration, listings and "
          "headers is left");
    }
    if (problems.empty()) continue;
    ++bad_rounds;
    std::printf("round %d (%s):\n", round,
                round % 2 == 1 ? "over earlier headers" : "no headers yet");
    for (const std::string& problem : problems) {
      std::printf("    %s\n", problem.c_str());
    }
  }
  std::printf("%d of %d rounds of two runs at once held\n",
              kRounds - bad_rounds, kRounds);
  EXPECT_EQ(bad_rounds, 0);
}

// What a reader finds under `path`: its bytes, or why it could not open it.
std::string ReadAsAReader(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return std::string("no file: ") + std::strerror(errno);
  std::string bytes;
  char block[4096];
  ssize_t got;
  while ((got = ::read(fd, block, sizeof block)) > 0) {
    bytes.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

TEST(RunRacesTest, AReaderNeverSeesAPartialHeader) {
  const std::vector<std::string> clean = CleanHeaders(kDirectories);
  ScratchDir folder;
  WriteRunFolder(QAV_EXAMPLES_DIR, folder.path(), kDirectories);
  std::vector<std::string> earlier(1);
  for (int n = 1; n <= kDirectories; ++n) {
    earlier.push_back(EarlierDayHeader(clean[static_cast<std::size_t>(n)]));
    WriteFileBytes(folder.path() / HeaderName(n), earlier.back());
  }
  std::printf("a complete header is %zu bytes\n", clean[1].size());

  std::atomic<bool> stop{false};
  std::atomic<long> reads{0};
  std::atomic<long> partial{0};
  std::string first_partial;
  std::thread reader([&] {
    while (!stop) {
      for (int n = 1; n <= kDirectories; ++n) {
        const auto index = static_cast<std::size_t>(n);
        const std::string bytes = ReadAsAReader(folder.path() / HeaderName(n));
        ++reads;
        if (bytes == clean[index] || bytes == earlier[index]) continue;
        if (partial++ == 0) {
          first_partial = HeaderName(n) + " read as " +
                          (bytes.starts_with("no file: ")
                               ? bytes
                               : std::to_string(bytes.size()) + " bytes");
        }
      }
    }
  });
  const ChildRequest request = ProgramRequest(folder.path());
  int failed_runs = 0;
  for (int round = 0; round < kRounds; ++round) {
    // Two runs at a time, so that rewrites overlap too.
    const StartedChild first = StartChild(request);
    const StartedChild second = StartChild(request);
    for (const ChildRun& run : {FinishChild(first), FinishChild(second)}) {
      if (!run.exited || run.exit_status != 0) ++failed_runs;
    }
  }
  stop = true;
  reader.join();
  std::printf("%ld reads while %d runs rewrote the headers: %ld partial%s%s\n",
              reads.load(), 2 * kRounds, partial.load(),
              partial > 0 ? ", first: " : "", first_partial.c_str());
  EXPECT_GT(reads, 0);
  EXPECT_EQ(partial, 0) << first_partial;
  EXPECT_EQ(failed_runs, 0);
}

// The temporary file of the first run in `folder`, or "".
std::string TemporaryFileIn(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".DIR1.HED.qav40-")) return name;
  }
  return "";
}

// A process id that no process has here, so that a run in another process
// namespace can be given it.
pid_t FreeProcessId() {
  for (pid_t pid = 30000; pid > 1000; --pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return pid;
  }
  return 0;
}

// A run in a process namespace of its own, held at its rename, and a run
// outside it that sees the first run's process id as ended: the second
// run's sweep must leave the first run's temporary file, which it holds.
TEST(RunRacesTest, ASweepLeavesTheFileOfALiveRunInAnotherProcessNamespace) {
  if (::geteuid() != 0 || !EmulatorWords().empty() ||
      std::system("unshare --pid --fork true >/dev/null 2>&1") != 0 ||
      std::system("strace -V >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs root, a native build, unshare and strace";
  }
  const std::vector<std::string> clean = CleanHeaders(1);
  ScratchDir folder;
  WriteRunFolder(QAV_EXAMPLES_DIR, folder.path(), 1);
  const pid_t free_pid = FreeProcessId();
  ASSERT_NE(free_pid, 0);
  // The shell is the namespace's first process; the next one made there,
  // under strace, is the run. A traced process cannot be searched for
  // leaks.
  const std::string script =
      "echo " + std::to_string(free_pid - 2) +
      " > /proc/sys/kernel/ns_last_pid; ASAN_OPTIONS=detect_leaks=0 exec "
      "strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 -e "
      "inject=rename,renameat,renameat2:delay_enter=1500000 \"$0\"";
  ChildRequest held_request(
      {"unshare", "--pid", "--fork", "sh", "-c", script, QAV40_PROGRAM},
      folder.path());
  held_request.built_program = false;
  const StartedChild first = StartChild(held_request);
  std::string temporary;
  for (int wait = 0; wait < 500 && temporary.empty(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    temporary = TemporaryFileIn(folder.path());
  }
  const pid_t held =
      temporary.empty()
          ? 0
          : std::atoi(temporary.c_str() + temporary.rfind('-') + 1);
  const bool unseen = held != 0 && ::kill(held, 0) != 0 && errno == ESRCH;
  const ChildRun second = RunChild(ProgramRequest(folder.path()));
  const ChildRun first_run = FinishChild(first);
  ASSERT_TRUE(unseen) << "the held run's process id " << held
                      << " is alive here too";
  EXPECT_EQ(second.exit_status, 0) << second.output << second.errors;
  EXPECT_EQ(first_run.exit_status, 0) << first_run.output << first_run.errors;
  EXPECT_EQ(ReadFileBytes(folder.path() / HeaderName(1)), clean[1]);
  EXPECT_EQ(TemporaryFileIn(folder.path()), "");
}

// What another process changes at one step of a run, made by the fault
// shim's hook right after the call that step makes: a run's checks hold
// against what is there at the next step, not what was there at the last.
// As root, with the user nobody as the other user, who owns the folder
// "theirs" and may change what is in it at any moment.
TEST(RunRacesTest, ANameChangedBetweenTwoStepsIsTakenAsItIsThen) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const uid_t other = nobody->pw_uid;
  const std::vector<std::string> clean = CleanHeaders(1);
  using Arrange = std::function<void(const std::filesystem::path&)>;
  const auto own = [](const std::filesystem::path& path, uid_t user) {
    ASSERT_EQ(::lchown(path.c_str(), user, user), 0) << path;
  };
  const auto link = [&](const std::string& text,
                        const std::filesystem::path& path, uid_t user) {
    std::filesystem::create_symlink(text, path);
    own(path, user);
  };
  const struct {
    const char* what;
    Arrange arrange;          // in the run folder, given its listing
    const char* hook_call;    // QAV_HOOK_CALL
    std::string hook_action;  // QAV_HOOK_ACTION
    int status;
    const char* untouched;  // a file of root's that keeps "precious"
  } kCases[] = {
      // The walk checks each link as it steps onto it: nobody's chain
      // DIR1.HED -> theirs/NEXT -> T, whose second link nobody swaps for a
      // link of root's to root's file after the first step looked at it.
      {"the second link of another user's chain swapped",
       [&](const std::filesystem::path& d) {
         WriteFileBytes(d / "theirs/T", "theirs");
         own(d / "theirs/T", other);
         link("T", d / "theirs/NEXT", other);
         link((d / "victim").string(), d / "theirs/ROOTLINK", 0);
         link("theirs/NEXT", d / "DIR1.HED", other);
       },
       "stat NEXT", "rename theirs/ROOTLINK theirs/NEXT", 75, "victim"},
      // What a link of another user's names is checked again once opened:
      // nobody puts root's file in the place of the target, after the
      // look-up, before the open.
      {"the target of another user's link replaced",
       [&](const std::filesystem::path& d) {
         WriteFileBytes(d / "theirs/T", "theirs");
         own(d / "theirs/T", other);
         WriteFileBytes(d / "theirs/ROOTS", "precious");
         link("theirs/T", d / "DIR1.HED", other);
       },
       "stat T", "rename theirs/ROOTS theirs/T", 75, "theirs/T"},
      // A sweep of another run removes the new temporary file before this
      // run locked it: the file is made afresh, and the header replaced.
      {"the new temporary file removed before its lock",
       [&](const std::filesystem::path& d) {
         WriteFileBytes(d / "DIR1.HED", EarlierDayHeader(clean[1]));
       },
       "open .DIR1.HED.qav40-", "unlink", 0, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir folder;
    WriteRunFolder(QAV_EXAMPLES_DIR, folder.path(), 1);
    std::filesystem::create_directory(folder.path() / "theirs");
    own(folder.path() / "theirs", other);
    WriteFileBytes(folder.path() / "victim", "precious");
    c.arrange(folder.path());
    const std::filesystem::path log = folder.path().string() + ".log";
    std::vector<std::string> environment = FaultEnvironment({}, log);
    environment.push_back(std::string("QAV_HOOK_CALL=") + c.hook_call);
    environment.push_back("QAV_HOOK_ACTION=" + c.hook_action);
    const ChildRun run = RunChild(ProgramRequest(folder.path(), environment));
    const std::string calls = ReadFileBytes(log);
    std::filesystem::remove(log);
    EXPECT_NE(calls.find("hook\n"), std::string::npos) << "the step was met";
    EXPECT_EQ(run.exit_status, c.status) << run.output << run.errors;
    EXPECT_EQ(ReadFileBytes(folder.path() / "victim"), "precious");
    if (c.untouched != nullptr) {
      EXPECT_EQ(ReadFileBytes(folder.path() / c.untouched), "precious");
      continue;
    }
    EXPECT_EQ(ReadFileBytes(folder.path() / "DIR1.HED"), clean[1]);
    std::set<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(folder.path())) {
      names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"DIR1", "DIR1.HED", "QAV.CFG",
                                            "theirs", "victim"}));
  }
}

}  // namespace
}  // namespace qav::binary
