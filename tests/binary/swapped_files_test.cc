// SPDX-License-Identifier: MIT
// Another user swapping files while a run of root's writes a header: the
// header's folder swapped for a link to a folder only root may enter, and
// the header swapped for a hard link to a file of root's, at each step the
// run takes. The fault shim makes the swap just before the chosen call
// (QAV_FAULT_SWAP), once for every call of a clean run from the step on;
// whatever the run then does, the files outside the folder stay as they
// were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/binary/binary_run.h"
#include "tests/support/builders.h"
#include "tests/support/scratch_dir.h"

namespace qav::binary {
namespace {

// The other user, who sets the traps.
constexpr uid_t kUser = 65534;

const std::string kListing =
    "UNPACK.ZIP     12345  01-02-93  Unpacks archives\r\n"
    "NOTES.TXT        987  01-03-93  Notes\r\n";

// One call of a run as the shim logs it.
struct LoggedCall {
  std::string kind;
  int occurrence = 0;
  std::string what;
};

std::vector<LoggedCall> CallsOf(const std::string& log) {
  std::vector<LoggedCall> calls;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string tag;
    std::string function;
    std::string flags;
    LoggedCall call;
    words >> tag >> call.kind >> call.occurrence >> function >> flags;
    if (tag != "call") continue;
    std::getline(words >> std::ws, call.what);
    calls.push_back(call);
  }
  return calls;
}

// What a swap by another user must never change of a file: its bytes, its
// permission bits and its owner.
struct Kept {
  std::string bytes;
  mode_t mode = 0;
  uid_t owner = 0;
  bool operator==(const Kept&) const = default;
};

std::map<std::string, Kept> KeptOf(const std::filesystem::path& folder) {
  std::map<std::string, Kept> kept;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    struct stat info {};
    EXPECT_EQ(::lstat(entry.path().c_str(), &info), 0);
    kept[entry.path().filename()] = {
        S_ISREG(info.st_mode) ? ReadFileBytes(entry.path()) : "", info.st_mode,
        info.st_uid};
  }
  return kept;
}

void Own(const std::filesystem::path& path, uid_t owner) {
  ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
}

// The folder the run starts in and the folder only root may enter, set up
// afresh for each run.
using FolderSetup = std::function<void(const std::filesystem::path& area,
                                       const std::filesystem::path& vault)>;

// A run set up by `setup` with `swap` made just before one of its calls:
// its end, standard error and the calls it made.
struct SwappedRun {
  ChildRun result;
  std::string at;  // the call swapped before, for the messages
};

// Runs the run of `setup` once without a swap to learn its calls, then
// once for each of its calls after the first whose name is `after`, with
// `swap` made just before that call; after each, `vault` holds what it
// held before. Gives those runs.
std::vector<SwappedRun> SwapAtEachStep(const FolderSetup& setup,
                                       const std::string& after,
                                       const std::string& swap) {
  ScratchDir clean_area;
  ScratchDir clean_vault;
  setup(clean_area.path(), clean_vault.path());
  const std::string log = clean_area.path().string() + ".log";
  const ChildRun clean =
      RunChild(ProgramRequest(clean_area.path(), FaultEnvironment({}, log)));
  EXPECT_EQ(clean.exit_status, 0) << clean.output << clean.errors;
  const std::vector<LoggedCall> calls = CallsOf(ReadFileBytes(log));
  std::filesystem::remove(log);
  std::size_t first = 0;
  while (first < calls.size() && calls[first].what != after) ++first;
  EXPECT_LT(first, calls.size()) << "no call names " << after;
  std::vector<SwappedRun> runs;
  for (std::size_t i = first + 1; i < calls.size(); ++i) {
    const LoggedCall& call = calls[i];
    const std::string at = call.kind + " #" + std::to_string(call.occurrence) +
                           " (" + call.what + ")";
    SCOPED_TRACE("swapped before " + at);
    ScratchDir area;
    ScratchDir vault;
    setup(area.path(), vault.path());
    const std::map<std::string, Kept> before = KeptOf(vault.path());
    CallFault fault{call.kind, call.occurrence, 0, "", swap};
    runs.push_back(
        {RunChild(ProgramRequest(area.path(), FaultEnvironment(fault))), at});
    EXPECT_TRUE(runs.back().result.exited) << runs.back().result.output;
    EXPECT_EQ(KeptOf(vault.path()), before) << runs.back().result.errors;
  }
  return runs;
}

class SwappedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to own files as others";
  }
};

// The folder swapped: with the prefix LISTS/ in a folder anyone may write,
// where root's lists/ is, another user makes LISTS/ with a copy of the
// listing and a header of their own (mode 4777), and swaps LISTS for a link
// to a folder only root may enter once the listing is read. The new header
// is written in the folder the listing was read in, never in root's.
TEST_F(SwappedFilesTest, AFolderSwappedForALinkLeavesTheFolderItNamesAsItWas) {
  const FolderSetup setup = [](const std::filesystem::path& area,
                               const std::filesystem::path& vault) {
    std::filesystem::permissions(area, std::filesystem::perms(01777));
    WriteFileBytes(area / "QAV.CFG",
                   ConfigFileText("1", {"Utilities"}, "LISTS/"));
    std::filesystem::create_directory(area / "lists");
    WriteFileBytes(area / "lists/DIR1", kListing);
    std::filesystem::create_directory(area / "LISTS");
    WriteFileBytes(area / "LISTS/DIR1", kListing);
    WriteFileBytes(area / "LISTS/DIR1.HED", "the user's header");
    for (const char* name : {"LISTS", "LISTS/DIR1", "LISTS/DIR1.HED"}) {
      Own(area / name, kUser);
    }
    std::filesystem::permissions(area / "LISTS/DIR1.HED",
                                 std::filesystem::perms(04777));
    std::filesystem::permissions(vault, std::filesystem::perms(0700));
    WriteFileBytes(vault / "DIR1.HED", "root's own file");
    WriteFileBytes(vault / "passwd", "root:x:0:0::/root:/bin/sh\n");
    std::filesystem::create_directory_symlink(vault, area / "LISTS.link");
    Own(area / "LISTS.link", kUser);
  };
  const std::vector<SwappedRun> runs =
      SwapAtEachStep(setup, "LISTS/DIR1", "LISTS>LISTS.old;LISTS.link>LISTS");
  EXPECT_GT(runs.size(), 5u);
}

// The header swapped for a hard link to a file of root's between its
// look-up and its open in place (it has a second name, in a folder only
// root may write, so it is written in place): the open finds another file
// than the look-up did and is refused, and the linked file keeps every
// byte. The test makes the hard link itself, as root.
TEST_F(SwappedFilesTest, AHeaderSwappedForAHardLinkIsNotWrittenInPlace) {
  const FolderSetup setup = [](const std::filesystem::path& area,
                               const std::filesystem::path& vault) {
    WriteFileBytes(area / "QAV.CFG", ConfigFileText("1", {"Utilities"}));
    WriteFileBytes(area / "DIR1", kListing);
    WriteFileBytes(area / "DIR1.HED", "old header");
    std::filesystem::create_hard_link(area / "DIR1.HED", area / "LINK.HED");
    std::filesystem::permissions(vault, std::filesystem::perms(0700));
    WriteFileBytes(vault / "secret", "root's secret, never to be cut\n");
    std::filesystem::permissions(vault / "secret",
                                 std::filesystem::perms(0600));
    std::filesystem::create_hard_link(vault / "secret", area / "NEWLINK");
  };
  const std::vector<SwappedRun> runs =
      SwapAtEachStep(setup, "DIR1.HED", "NEWLINK>DIR1.HED");
  int refused = 0;
  for (const SwappedRun& run : runs) {
    if (run.result.exit_status == 0) continue;
    SCOPED_TRACE(run.at);
    EXPECT_EQ(run.result.exit_status, 75);
    EXPECT_NE(run.result.errors.find("the file was replaced since it was "
                                     "looked up, so it is not written in "
                                     "place"),
              std::string::npos)
        << run.result.errors;
    ++refused;
  }
  EXPECT_GT(refused, 0) << "no swap reached the open in place";
}

}  // namespace
}  // namespace qav::binary
