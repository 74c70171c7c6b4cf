// SPDX-License-Identifier: MIT
// Makes every file system call of a real run fail in turn, by kind and by
// occurrence, with each errno the call can return, and checks what the run
// leaves behind: it ends by itself with one exact report line, one
// diagnostic line on standard error, and the failure's number as exit
// status (or, only where the program may get past the failing call, ends
// normally with the clean run's results, standard error empty); a failed
// write or close of a header's file is reported as that header's failure;
// the headers finished before the failing call are the clean
// run's, the others are as they were; the configuration and the listings
// are unchanged; no other file appears; every descriptor opened is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "platform/temporary_names.h"
#include "tests/binary/binary_run.h"

namespace qav::binary {
namespace {

constexpr int kDirectories = 3;

// One call the shim counted, as its log line gives it.
struct Call {
  std::string kind;
  long occurrence = 0;
  std::string function;
  std::string flags;   // open: r/w, c create, x exclusive, t truncate, d folder
  std::string what;    // the path, or "fd:<n>"
  int opened_fd = -1;  // the descriptor this call opened, if any
  bool on_folder = false;  // a close of a descriptor opened as a folder
};

struct RunLog {
  std::vector<Call> calls;
  std::set<int> open_fds;  // opened and not closed at the end
  bool failed = false;     // the chosen call was reached and failed
};

RunLog ParseLog(const std::string& text) {
  RunLog log;
  std::set<int> folder_fds;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string tag;
    words >> tag;
    if (tag == "call") {
      Call call;
      words >> call.kind >> call.occurrence >> call.function >> call.flags;
      std::getline(words >> std::ws, call.what);
      call.on_folder = call.kind == "close" && call.what.starts_with("fd:") &&
                       folder_fds.contains(std::stoi(call.what.substr(3)));
      log.calls.push_back(call);
    } else if (tag == "fail") {
      log.failed = true;
    } else if (tag == "+fd" || tag == "-fd") {
      int fd = -1;
      words >> fd;
      if (tag == "-fd") {
        log.open_fds.erase(fd);
        folder_fds.erase(fd);
        continue;
      }
      log.open_fds.insert(fd);
      if (!log.calls.empty() && log.calls.back().opened_fd < 0) {
        log.calls.back().opened_fd = fd;
        if (log.calls.back().flags.find('d') != std::string::npos) {
          folder_fds.insert(fd);
        }
      }
    }
  }
  return log;
}

std::string ErrnoName(int error_number) {
  switch (error_number) {
    case ENOENT:
      return "ENOENT";
    case EACCES:
      return "EACCES";
    case EISDIR:
      return "EISDIR";
    case ENOSPC:
      return "ENOSPC";
    case EIO:
      return "EIO";
    case EROFS:
      return "EROFS";
    case EMFILE:
      return "EMFILE";
    case EBUSY:
      return "EBUSY";
    case EINTR:
      return "EINTR";
    case EWOULDBLOCK:
      return "EWOULDBLOCK";
    case ENOLCK:
      return "ENOLCK";
    case EPERM:
      return "EPERM";
    case ENAMETOOLONG:
      return "ENAMETOOLONG";
    case EEXIST:
      return "EEXIST";
  }
  return std::to_string(error_number);
}

bool Has(const std::string& flags, char flag) {
  return flags.find(flag) != std::string::npos;
}

// The errnos of ENOENT, EACCES, EISDIR, ENOSPC, EIO, EROFS, EMFILE, EBUSY,
// ENAMETOOLONG, EPERM and EEXIST that `call` can return, and for a lock the
// ways it is refused. EIO can come from every call, since each may need
// the storage (a directory block, an inode, data); the others follow the
// call's own failure list.
std::vector<int> ErrnosFor(const Call& call) {
  const std::string& kind = call.kind;
  std::vector<int> errnos;
  if (kind == "open" || kind == "mkstemp") {
    const bool writes = kind == "mkstemp" || Has(call.flags, 'w');
    const bool creates = kind == "mkstemp" || Has(call.flags, 'c');
    errnos = {ENOENT, EACCES, EIO, EMFILE, ENAMETOOLONG};
    if (writes) errnos.insert(errnos.end(), {EISDIR, EROFS});
    if (creates) errnos.push_back(ENOSPC);
    if (Has(call.flags, 'x'))
      errnos.insert(errnos.end(), {EBUSY, EPERM, EEXIST});
  } else if (kind == "read") {
    errnos = {EISDIR, EIO};
  } else if (kind == "write" || kind == "close" || kind == "fsync") {
    errnos = {ENOSPC, EIO};
    if (kind == "fsync") errnos.push_back(EROFS);
  } else if (kind == "fstat" || kind == "closedir") {
    errnos = {EIO};
  } else if (kind == "stat") {
    errnos = {ENOENT, EACCES, EIO};
  } else if (kind == "access" || kind == "chmod" || kind == "chown") {
    errnos = {ENOENT, EACCES, EIO, EROFS};
  } else if (kind == "ftruncate") {
    errnos = {EIO, EROFS};
  } else if (kind == "rename") {
    errnos = {ENOENT, EACCES, EISDIR, ENOSPC, EIO, EROFS, EBUSY};
  } else if (kind == "unlink") {
    errnos = {ENOENT, EACCES, EISDIR, EIO, EROFS, EBUSY};
  } else if (kind == "link") {
    errnos = {ENOENT, EACCES, ENOSPC, EIO, EROFS};
  } else if (kind == "opendir") {
    errnos = {ENOENT, EACCES, EIO, EMFILE};
  } else if (kind == "readdir") {
    errnos = {ENOENT, EIO};
  } else if (kind == "flock") {
    // Held by another, no lock service, cut short, a network file system's
    // lock service failing.
    errnos = {EWOULDBLOCK, ENOLCK, EINTR, EIO};
  } else if (kind == "xattr") {
    errnos = call.what.starts_with("fd:")
                 ? std::vector<int>{EIO}
                 : std::vector<int>{ENOENT, EACCES, EIO};
  } else {
    errnos = {EIO};
  }
  return errnos;
}

std::string FileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// The directory whose header `path` names, itself or under its temporary
// name, or 0.
int HeaderOfFile(const std::string& path) {
  std::string name = FileName(path);
  if (HasTemporaryForm(name)) {
    name = name.substr(1, name.find(kTemporaryMark) - 1);
  }
  for (int n = 1; n <= kDirectories; ++n) {
    if (SameName(name, HeaderName(n))) return n;
  }
  return 0;
}

// For each call, the directory whose header file it writes or closes (on a
// descriptor opened for writing the header or its temporary file), or 0.
std::vector<int> HeaderFileCalls(const RunLog& log) {
  std::vector<int> header_of_call(log.calls.size(), 0);
  std::map<int, int> header_of_fd;
  for (std::size_t i = 0; i < log.calls.size(); ++i) {
    const Call& call = log.calls[i];
    const bool opens = call.kind == "open" || call.kind == "mkstemp";
    if (opens && call.opened_fd >= 0 &&
        (call.kind == "mkstemp" || Has(call.flags, 'w'))) {
      header_of_fd[call.opened_fd] = HeaderOfFile(call.what);
    }
    if ((call.kind != "write" && call.kind != "close") ||
        !call.what.starts_with("fd:")) {
      continue;
    }
    const int fd = std::stoi(call.what.substr(3));
    const auto it = header_of_fd.find(fd);
    if (it == header_of_fd.end()) continue;
    header_of_call[i] = it->second;
    if (call.kind == "close") header_of_fd.erase(it);
  }
  return header_of_call;
}

// For each directory, the index of the call after which its header holds
// its new bytes under its own name: the rename onto it, or the close of
// the descriptor that wrote it in place.
std::vector<std::size_t> FinishingCalls(const RunLog& log) {
  std::vector<std::size_t> finish(kDirectories + 1, 0);
  std::map<int, int> header_of_fd;
  for (std::size_t i = 0; i < log.calls.size(); ++i) {
    const Call& call = log.calls[i];
    for (int n = 1; n <= kDirectories; ++n) {
      const bool names_header = SameName(FileName(call.what), HeaderName(n));
      if (call.kind == "open" && names_header && Has(call.flags, 'w') &&
          call.opened_fd >= 0) {
        header_of_fd[call.opened_fd] = n;
      }
      if (call.kind == "rename" && names_header) finish[n] = i;
    }
    if (call.kind == "close" && call.what.starts_with("fd:")) {
      const int fd = std::stoi(call.what.substr(3));
      auto it = header_of_fd.find(fd);
      if (it != header_of_fd.end()) {
        if (finish[it->second] == 0 ||
            log.calls[finish[it->second]].kind != "rename") {
          finish[it->second] = i;
        }
        header_of_fd.erase(it);
      }
    }
  }
  return finish;
}

// The same bytes, modified at the same time (the change time is the
// folder's own).
bool SameFile(const EntrySnapshot& a, const EntrySnapshot& b) {
  return a.bytes == b.bytes && a.modified == b.modified;
}

struct Scenario {
  std::string name;
  FolderSnapshot initial;  // the folder before a run
  FolderSnapshot clean;    // after a run with no fault
  std::string clean_output;
  RunLog clean_log;
  std::vector<std::size_t> finish;
  std::vector<int> header_file_call;  // by call, as HeaderFileCalls gives
  bool headers_exist = false;         // every header is there before a run
};

const std::filesystem::path kExamples = QAV_EXAMPLES_DIR;

void Restore(const std::filesystem::path& folder, const FolderSnapshot& state) {
  for (const auto& [name, file] : state) {
    WriteFileBytes(folder / name, file.bytes);
    SetModified(folder / name, file.modified / 1'000'000'000);
  }
}

struct Outcome {
  ChildRun result;
  FolderSnapshot after;
  RunLog log;
};

Outcome RunWithShim(const Scenario& scenario, const CallFault& fault) {
  ScratchDir folder;
  Restore(folder.path(), scenario.initial);
  const std::filesystem::path log_path = folder.path().string() + ".log";
  Outcome outcome;
  outcome.result = RunChild(
      ProgramRequest(folder.path(), FaultEnvironment(fault, log_path)));
  outcome.after = SnapshotOf(folder.path());
  outcome.log = ParseLog(ReadFileBytes(log_path));
  std::filesystem::remove(log_path);
  return outcome;
}

Scenario MakeScenario(const std::string& name, bool earlier_headers) {
  Scenario scenario;
  scenario.name = name;
  ScratchDir folder;
  WriteRunFolder(kExamples, folder.path(), kDirectories);
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    SetModified(entry.path(), kEarlierDay);
  }
  if (earlier_headers) {
    const ChildRun first = RunChild(ProgramRequest(folder.path()));
    EXPECT_EQ(first.exit_status, 0) << first.output;
    for (int n = 1; n <= kDirectories; ++n) {
      const auto path = folder.path() / HeaderName(n);
      WriteFileBytes(path, EarlierDayHeader(ReadFileBytes(path)));
      SetModified(path, kEarlierDay);
    }
  }
  scenario.initial = SnapshotOf(folder.path());
  const Outcome clean = RunWithShim(scenario, {});
  EXPECT_TRUE(clean.result.exited);
  EXPECT_EQ(clean.result.exit_status, 0) << clean.result.output;
  EXPECT_TRUE(clean.log.open_fds.empty());
  scenario.clean = clean.after;
  scenario.clean_output = clean.result.output;
  scenario.clean_log = clean.log;
  scenario.finish = FinishingCalls(clean.log);
  scenario.header_file_call = HeaderFileCalls(clean.log);
  scenario.headers_exist = earlier_headers;
  return scenario;
}

// The failure number whose text is `text`, or 0.
int NumberOfText(const std::string& text) {
  for (const FailureTextRow& row : FailureTextTable()) {
    if (row.text == text) return static_cast<int>(row.number);
  }
  return 0;
}

void CheckEnding(const Scenario& scenario, const ChildRun& result,
                 bool& normal_end, std::vector<std::string>& problems) {
  normal_end = false;
  if (result.timed_out) return problems.push_back("did not end (timeout)");
  if (!result.exited) {
    return problems.push_back("ended by signal " +
                              std::to_string(result.signal));
  }
  if (result.exit_status == 0) {
    normal_end = true;
    if (result.output != scenario.clean_output) {
      problems.push_back("normal end with other output: " + result.output);
    }
    if (!result.errors.empty()) {
      problems.push_back("normal end with a diagnostic: " + result.errors);
    }
    return;
  }
  // One diagnostic line of printable bytes on standard error per report.
  static const std::regex kDiagnostics("(qav40: [ -~]+\n)+");
  const auto lines =
      std::count(result.errors.begin(), result.errors.end(), '\n');
  std::size_t reports = 0;
  for (std::size_t at = 0;
       (at = result.output.find(" in module QAV40 ", at)) != std::string::npos;
       ++at) {
    ++reports;
  }
  if (!std::regex_match(result.errors, kDiagnostics) ||
      static_cast<std::size_t>(lines) != reports) {
    problems.push_back("not one diagnostic line per report: " + result.errors);
  }
  static const std::regex kReport(
      "\r\n([^\r\n]+) in module QAV40    at address [0-9A-F]{4}:[0-9A-F]{4}"
      "\r\n$");
  std::smatch match;
  if (!std::regex_search(result.output, match, kReport)) {
    return problems.push_back("no report line at the end: " + result.output);
  }
  const std::string before = result.output.substr(0, match.position(0));
  if (!scenario.clean_output.starts_with(before) ||
      before.find(" in module ") != std::string::npos) {
    problems.push_back("output before the report is not the clean run's: " +
                       result.output);
  }
  const int number = NumberOfText(match[1].str());
  if (number == 0) problems.push_back("unknown failure text " + match[1].str());
  if (number != result.exit_status) {
    problems.push_back("exit status " + std::to_string(result.exit_status) +
                       " for report \"" + match[1].str() + "\"");
  }
}

void CheckFolder(const Scenario& scenario, std::size_t failed_call,
                 bool normal_end, const FolderSnapshot& after,
                 std::vector<std::string>& problems) {
  std::set<std::string> allowed;
  for (const auto& [name, file] : scenario.initial) allowed.insert(name);
  for (int n = 1; n <= kDirectories; ++n) {
    const std::string name = HeaderName(n);
    allowed.insert(name);
    const auto now = after.find(name);
    if (normal_end || failed_call > scenario.finish[n]) {
      if (now == after.end() ||
          now->second.bytes != scenario.clean.at(name).bytes) {
        problems.push_back(name + " is not the clean run's header");
      }
      continue;
    }
    const auto before = scenario.initial.find(name);
    if (before == scenario.initial.end()) {
      if (now != after.end()) {
        problems.push_back(name + " created (" +
                           std::to_string(now->second.bytes.size()) +
                           " bytes)");
      }
    } else if (now == after.end()) {
      problems.push_back(name + " removed");
    } else if (!SameFile(now->second, before->second)) {
      problems.push_back(name + " changed (" +
                         std::to_string(now->second.bytes.size()) + " bytes)");
    }
  }
  for (const auto& [name, file] : scenario.initial) {
    if (name.ends_with(".HED")) continue;
    const auto now = after.find(name);
    if (now == after.end() || !SameFile(now->second, file)) {
      problems.push_back(name + " changed");
    }
  }
  for (const auto& [name, file] : after) {
    if (!allowed.contains(name)) problems.push_back("stray file " + name);
  }
}

// How many files the run renamed: the headers it replaced whole.
long Renames(const RunLog& log) {
  return std::count_if(log.calls.begin(), log.calls.end(),
                       [](const Call& call) { return call.kind == "rename"; });
}

struct Case {
  std::size_t call_index;
  int error_number;
};

// What a run meets where the creation of a header's temporary file is
// refused.
enum class TemporaryRefusal {
  kInPlace,       // the header is written under its own name, not renamed
  kEndsNormally,  // in place, or under another temporary name
  kReported,      // the run ends with the failure of the refusal
};

// The refusals of the temporary name that the header's own name need not
// meet (the folder takes no new name from the run, the longer name is too
// long, the name is taken) send the header to be written in place; any
// other ends the run.
TemporaryRefusal TemporaryRefusalOf(int error_number) {
  // clang-format off
  static const std::map<int, TemporaryRefusal> kRefusals = {
      {EACCES,       TemporaryRefusal::kInPlace},
      {EPERM,        TemporaryRefusal::kInPlace},
      {ENAMETOOLONG, TemporaryRefusal::kInPlace},
      {EEXIST,       TemporaryRefusal::kEndsNormally},
  };
  // clang-format on
  const auto found = kRefusals.find(error_number);
  return found == kRefusals.end() ? TemporaryRefusal::kReported : found->second;
}

// Whether `call` creates the temporary file of a header.
bool CreatesTemporaryFile(const Call& call) {
  return call.kind == "open" && Has(call.flags, 'x') &&
         HeaderOfFile(call.what) != 0 && FileName(call.what).starts_with('.');
}

// Why the run may get past `error_number` at `call` and end normally, or
// nullptr when it must end with a report. These are the only calls whose
// failure the program gets past; the console is not on the run folder and
// is never made to fail here, and every read of a file is needed (the one
// that finds its end included), so a failed read always ends the run.
const char* WhyMayEndNormally(const Scenario& scenario, const Call& call,
                              int error_number) {
  // A header looked up and not found is a header to create.
  if (call.kind == "stat" && error_number == ENOENT) {
    return "a missing header is created";
  }
  // Probes of whether a header can be replaced whole: when one cannot
  // answer, the header is written in place, which meets any refusal
  // itself.
  if (call.kind == "access") return "the write-access probe sends it in place";
  if (call.kind == "xattr") return "the attribute probe sends it in place";
  // The lock on a temporary file only keeps other runs' sweeps away: a
  // run goes on without it, as where the file system has no locks.
  if (call.kind == "flock") return "the temporary file goes on unlocked";
  // A temporary name the folder refuses: the header is written in place.
  if (CreatesTemporaryFile(call) &&
      TemporaryRefusalOf(error_number) != TemporaryRefusal::kReported) {
    return "a refused temporary name sends it in place";
  }
  // Closing the folder's listing once it is read through loses nothing,
  // nor does letting go of a folder held for the run, at its end.
  if (call.kind == "closedir") return "the listing is already read";
  if (call.on_folder) return "a folder held for the run is let go";
  // With every header under its exact name the listing serves only the
  // sweep of leftover temporary files, which is housekeeping.
  if (scenario.headers_exist &&
      (call.kind == "opendir" || call.kind == "readdir")) {
    return "the listing serves only the leftover sweep";
  }
  return nullptr;
}

// A failed write or close of header n's file must end the run with the
// failure its errno gives for storing or closing, named for that header.
void CheckHeaderFileFailure(int n, int error_number, const ChildRun& result,
                            std::vector<std::string>& problems) {
  const FailureNumber expected =
      FailureFor(HostOperation::kReadStoreOrClose, error_number);
  if (result.exit_status != static_cast<int>(expected)) {
    problems.push_back("exit status " + std::to_string(result.exit_status) +
                       " for a failed store into " + HeaderName(n) + ", not " +
                       std::to_string(static_cast<int>(expected)));
  }
  const std::string diagnostic = "qav40: header " + HeaderName(n) + ": " +
                                 HostErrorText(error_number) + "\n";
  if (!result.errors.ends_with(diagnostic)) {
    problems.push_back("diagnostic is not \"" + diagnostic +
                       "\": " + result.errors);
  }
}

// Runs every case of `scenario` and returns (cases run, cases held).
std::pair<int, int> RunMatrix(const Scenario& scenario) {
  std::vector<Case> cases;
  for (std::size_t i = 0; i < scenario.clean_log.calls.size(); ++i) {
    for (int error_number : ErrnosFor(scenario.clean_log.calls[i])) {
      cases.push_back({i, error_number});
    }
  }
  std::atomic<std::size_t> next{0};
  std::atomic<int> held{0};
  std::mutex print;
  auto worker = [&] {
    for (std::size_t c; (c = next++) < cases.size();) {
      const Call& call = scenario.clean_log.calls[cases[c].call_index];
      const Outcome outcome =
          RunWithShim(scenario, {call.kind,
                                 static_cast<int>(call.occurrence),
                                 cases[c].error_number,
                                 {}});
      std::vector<std::string> problems;
      bool normal_end = false;
      if (!outcome.log.failed) problems.push_back("the call was not reached");
      CheckEnding(scenario, outcome.result, normal_end, problems);
      const int header = scenario.header_file_call[cases[c].call_index];
      if (header != 0) {
        CheckHeaderFileFailure(header, cases[c].error_number, outcome.result,
                               problems);
      }
      if (normal_end &&
          WhyMayEndNormally(scenario, call, cases[c].error_number) == nullptr) {
        problems.push_back("ended normally past a call it needs");
      }
      CheckFolder(scenario, cases[c].call_index, normal_end, outcome.after,
                  problems);
      if (call.kind == "flock" && normal_end &&
          Renames(outcome.log) != Renames(scenario.clean_log)) {
        problems.push_back("a header written in place as its lock failed");
      }
      if (CreatesTemporaryFile(call) &&
          TemporaryRefusalOf(cases[c].error_number) ==
              TemporaryRefusal::kInPlace &&
          (!normal_end ||
           Renames(outcome.log) + 1 != Renames(scenario.clean_log))) {
        problems.push_back("the header was not written in place");
      }
      for (int fd : outcome.log.open_fds) {
        problems.push_back("descriptor " + std::to_string(fd) + " left open");
      }
      if (problems.empty()) {
        ++held;
        continue;
      }
      std::lock_guard lock(print);
      std::printf("[%s] %s #%ld (%s %s %s) %s:\n", scenario.name.c_str(),
                  call.kind.c_str(), call.occurrence, call.function.c_str(),
                  call.flags.c_str(), call.what.c_str(),
                  ErrnoName(cases[c].error_number).c_str());
      for (const std::string& problem : problems) {
        std::printf("    %s\n", problem.c_str());
      }
    }
  };
  // Under the emulator the runs go one at a time: forks of several threads
  // at once sometimes hang there.
  const unsigned jobs =
      EmulatorWords().empty()
          ? std::clamp(std::thread::hardware_concurrency(), 2u, 8u)
          : 1u;
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < jobs; ++i) threads.emplace_back(worker);
  for (std::thread& thread : threads) thread.join();
  return {static_cast<int>(cases.size()), held.load()};
}

void RunScenario(const std::string& name, bool earlier_headers) {
  const Scenario scenario = MakeScenario(name, earlier_headers);
  ASSERT_FALSE(scenario.clean_log.calls.empty())
      << "the shim saw no call: is it preloaded?";
  std::map<std::string, long> per_kind;
  for (const Call& call : scenario.clean_log.calls) {
    per_kind[call.kind] = std::max(per_kind[call.kind], call.occurrence);
  }
  std::printf("[%s] calls of the clean run:", name.c_str());
  for (const auto& [kind, count] : per_kind) {
    std::printf(" %s %ld", kind.c_str(), count);
  }
  std::printf("\n");
  // One listing of the run's folder serves both the names that are not in
  // their exact case and the removal of leftover temporary files.
  EXPECT_EQ(per_kind["opendir"], 1) << "the folder is listed once a run";
  const auto [ran, held] = RunMatrix(scenario);
  std::printf("[%s] %d (call, errno) cases ran, %d held\n", name.c_str(), ran,
              held);
  std::fflush(stdout);
  EXPECT_EQ(held, ran);
}

TEST(SyscallFaultMatrixTest, NoHeadersYet) {
  RunScenario("no headers yet", false);
}

TEST(SyscallFaultMatrixTest, OverHeadersOfAnEarlierDay) {
  RunScenario("headers of an earlier day", true);
}

// On a file system without locks every lock of a temporary file is
// refused (ENOLCK): each header is still replaced whole, renamed into
// place, as where a lock is held.
TEST(SyscallFaultMatrixTest, WithoutLocksEveryHeaderIsStillRenamedIntoPlace) {
  for (const bool earlier_headers : {false, true}) {
    const Scenario scenario = MakeScenario("no locks", earlier_headers);
    SCOPED_TRACE(earlier_headers ? "over headers of an earlier day"
                                 : "no headers yet");
    const Outcome outcome =
        RunWithShim(scenario, {"flock", kEveryCall, ENOLCK, {}});
    EXPECT_TRUE(outcome.log.failed);
    std::vector<std::string> problems;
    bool normal_end = false;
    CheckEnding(scenario, outcome.result, normal_end, problems);
    EXPECT_TRUE(normal_end) << outcome.result.output;
    CheckFolder(scenario, 0, normal_end, outcome.after, problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(Renames(outcome.log), kDirectories);
    EXPECT_TRUE(outcome.log.open_fds.empty());
  }
}

// The shim itself: the chosen call fails with the chosen errno, the program
// turns it into the failure its errno table gives, and the log shows the
// descriptors opened and closed.
TEST(SyscallFaultShimTest, FailsTheChosenCallWithTheChosenErrno) {
  const Scenario scenario = MakeScenario("shim", false);
  struct Row {
    const char* kind;
    int at;
    int error_number;
    std::string_view report;  // the failure text
    int headers_before;       // console lines before the report
  };
  const Row rows[] = {
      {"open", 1, ENOENT, "File not found", 0},
      {"read", 3, EIO, "Device I/O error", 0},
      {"write", 1, ENOSPC, "Disk full", 1},
      {"open", 3, EROFS, "Permission denied", 0},  // DIR1.HED's new file
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.kind) + " #" + std::to_string(row.at));
    const Outcome outcome =
        RunWithShim(scenario, {row.kind, row.at, row.error_number, {}});
    EXPECT_TRUE(outcome.log.failed);
    EXPECT_TRUE(outcome.log.open_fds.empty());
    EXPECT_EQ(outcome.result.exit_status,
              NumberOfText(std::string(row.report)));
    const std::string lead = row.headers_before == 0
                                 ? "\r\n"
                                 : "Creating & Updating  DIR1.HED\r\n\r\n";
    EXPECT_TRUE(outcome.result.output.starts_with(
        lead + std::string(row.report) + " in module QAV40    at address "))
        << outcome.result.output;
  }
}

}  // namespace
}  // namespace qav::binary
