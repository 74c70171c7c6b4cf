// SPDX-License-Identifier: MIT
// The built qav40's diagnostic line: one line on standard error for each
// failure, naming the file, the line and the reason, written before the
// report, which stays on standard output as it was.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/binary/binary_run.h"
#include "tests/support/builders.h"
#include "tests/support/failures.h"
#include "tests/support/posix_folder_snapshot.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace qav {
namespace {

const std::string kProgram = QAV40_PROGRAM;

// A configuration of `count` directories whose listings lie under `path`.
std::string Config(int count, const std::string& path = "") {
  // The count gives both the number in the text and the number of descriptions, so the two agree
  // even for the refused count of 102.
  return ConfigFileText(
      std::to_string(count),
      std::vector<std::string>(static_cast<std::size_t>(count), "Directory"),
      path);
}

// An entry line with `size` in columns 15 to 21.
std::string Entry(const std::string& size) {
  // The size must be given at its full width of seven characters, padded on the left.
  return EntryLine("FILE.ZIP", size);
}

// Two lines, an entry and its continuation; the line numbers expected in the cases below rely on
// this.
const std::string kListing = Entry("    100") + "   continued\r\n";

// Expected once a header has been opened: the full disk case has this line for the header whose
// write fails, while a header that cannot be opened has none.
std::string Created(const std::string& name) {
  return "Creating & Updating  " + name + "\r\n";
}

// Which users can run a case. The plain ones run for everyone, and two kinds are skipped by user:
// permission bits do not stop root, and only root can give a link to another user. The fault kind
// is not skipped for anyone; it only changes how the program is started.
enum class Way { kPlain, kUnlessRoot, kAsRootByFault, kOnlyAsRoot };

// The folder a case starts from: QAV.CFG for `count` directories whose
// listings lie under `path`, and the first `listings` of them, each
// kListing.
struct BaseFolder {
  int count;
  std::string path;
  int listings;
};

void MakeBase(const ScratchDir& dir, const BaseFolder& base) {
  dir.Write("QAV.CFG", Config(base.count, base.path));
  if (base.listings > 0 && !base.path.empty()) {
    std::filesystem::create_directory(dir / base.path);
  }
  for (int i = 1; i <= base.listings; ++i) {
    dir.Write(base.path + "DIR" + std::to_string(i), kListing);
  }
}

struct Case {
  const char* name;
  BaseFolder base;
  // What the case changes in the base folder, or nothing.
  std::function<void(const ScratchDir&)> change;
  std::string console;  // standard output before the report
  const char* report;
  int status;
  std::string diagnostic;
  Way way = Way::kPlain;
};

std::vector<Case> Cases() {
  std::string past_limit;
  for (int i = 1; i <= 16; ++i) past_limit += kListing.substr(0, 35) + "\r\n";
  past_limit += std::string(32768, 'X') + "\r\n";
  // 32,768 entries, with a comment line after each of the first 16.
  std::string many;
  for (int i = 1; i <= 32768; ++i) {
    many += Entry("      1");
    if (i <= 16) many += "% comment\r\n";
  }
  const auto old_header = [](const ScratchDir& dir) {
    dir.Write("DIR1.HED", "old header");
  };
  // clang-format off
  return {
      // name, base folder {count, path, listings}, change;
      // console, report, status, diagnostic[, way]
      {"missing listing", {2, "lists/", 1}, nullptr,
       Created("lists/DIR1.HED"), "File not found", 53,
       "qav40: listing lists/DIR2: No such file or directory\n"},
      {"missing folder", {1, "gone/", 0}, nullptr,
       "", "Path not found", 76,
       "qav40: listing gone/DIR1: No such file or directory\n"},
      {"missing configuration", {1, "", 0},
       [](const ScratchDir& dir) { std::filesystem::remove(dir / "QAV.CFG"); },
       "", "File not found", 53,
       "qav40: QAV.CFG (looked for in \"{folder}\", the folder the program "
       "runs from): No such file or directory\n"},
      {"header that is a folder", {3, "", 3},
       [](const ScratchDir& dir) {
         std::filesystem::create_directory(dir / "DIR3.HED");
       },
       Created("DIR1.HED") + Created("DIR2.HED"), "Path/File access error", 75,
       "qav40: header DIR3.HED: Is a directory\n"},
      {"read-only header", {1, "", 1},
       [old_header](const ScratchDir& dir) {
         old_header(dir);
         std::filesystem::permissions(dir / "DIR1.HED",
                                      std::filesystem::perms::owner_read);
       },
       "", "Path/File access error", 75,
       "qav40: header DIR1.HED: Permission denied\n", Way::kUnlessRoot},
      {"read-only header, refused to root", {1, "", 1}, old_header,
       "", "Path/File access error", 75,
       "qav40: header DIR1.HED: Permission denied\n", Way::kAsRootByFault},
      {"full disk", {1, "", 1},
       [](const ScratchDir& dir) {
         std::filesystem::create_symlink("/dev/full", dir / "DIR1.HED");
       },
       Created("DIR1.HED"), "Disk full", 61,
       "qav40: header DIR1.HED: No space left on device\n"},
      {"header that is a FIFO no process reads", {2, "", 2},
       [](const ScratchDir& dir) {
         ::mkfifo((dir / "DIR2.HED").c_str(), 0666);
       },
       Created("DIR1.HED"), "Device unavailable", 68,
       "qav40: header DIR2.HED: a FIFO that no process has open for reading: "
       "not waited for\n"},
      {"header that is a link of another user's, to no file yet", {1, "", 1},
       [](const ScratchDir& dir) {
         ::chmod(dir.path().c_str(), 0775);
         std::filesystem::create_symlink(dir / "planted", dir / "dir1.hed");
         const passwd* nobody = ::getpwnam("nobody");
         if (nobody == nullptr) return;
         if (::lchown((dir / "dir1.hed").c_str(), nobody->pw_uid,
                      nobody->pw_gid) != 0) {
           return;
         }
       },
       "", "Path/File access error", 75,
       "qav40: header DIR1.HED: symbolic link not followed: it is owned by "
       "user 65534, who is not the user the run runs as, and the folder it "
       "would create its file in is owned by user 0\n",
       Way::kOnlyAsRoot},
      {"unmapped drive", {1, "C:\\LISTS\\", 0}, nullptr,
       "", "Device unavailable", 68,
       "qav40: listing C:\\LISTS\\DIR1: drive C: is not mapped; set "
       "QAV40_DRIVE_C\n"},
      {"count 102", {102, "", 0}, nullptr,
       "", "Subscript out of range", 9,
       "qav40: QAV.CFG line 1: directory count 102 is above 101\n"},
      {"size column with a bad type mark", {1, "lists/", 1},
       [](const ScratchDir& dir) {
         dir.Write("lists/DIR1", kListing + kListing + Entry(" 70000%"));
       },
       "", "Type mismatch", 13,
       "qav40: lists/DIR1 line 5: size column \" 70000%\" is not a whole "
       "number that fits\n"},
      {"line past the limit", {1, "", 1},
       [past_limit](const ScratchDir& dir) { dir.Write("DIR1", past_limit); },
       "", "Out of string space", 14,
       "qav40: DIR1 line 17: line longer than 32767 bytes\n"},
      {"the 32,768th entry", {2, "", 2},
       [many](const ScratchDir& dir) { dir.Write("DIR2", many); },
       Created("DIR1.HED"), "Overflow", 6,
       "qav40: DIR2 line 32784: more than 32767 entries\n"},
  };
  // clang-format on
}

// `diagnostic` with "{folder}" standing for the folder the run ran from.
std::string WithFolder(std::string diagnostic, const std::string& folder) {
  const std::string mark = "{folder}";
  const std::size_t at = diagnostic.find(mark);
  // A diagnostic without the mark is returned unchanged.
  if (at != std::string::npos) diagnostic.replace(at, mark.size(), folder);
  return diagnostic;
}

TEST(DiagnosticTest, EachFailureNamesItsFileLineAndReasonBeforeTheReport) {
  ::unsetenv("QAV40_DRIVE_C");
  const bool root = ::geteuid() == 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    if (c.way == Way::kUnlessRoot && root) continue;   // root may write it
    if (c.way == Way::kOnlyAsRoot && !root) continue;  // gives a link away
    ScratchDir dir;
    MakeBase(dir, c.base);
    if (c.change) c.change(dir);
    // Root may write any file: the refusals a read-only header meets (the
    // access check, then the open in place) are made by the calls.
    const ChildRun run =
        c.way == Way::kAsRootByFault
            ? binary::RunWithFault(dir.path(),
                                   {"access,open", 1, EACCES, "DIR1.HED"})
            : RunRedirected(kProgram, dir.path());
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(MaskedReports(run.output),
              c.console + ReportLine(c.report, "SSSS:OOOO"));
    EXPECT_EQ(run.errors, WithFolder(c.diagnostic, dir.path().string()));
    EXPECT_FALSE(dir.Exists("planted")) << "nothing created behind a link";
  }
}

TEST(DiagnosticTest, ANormalRunLeavesStandardErrorEmpty) {
  ScratchDir dir;
  dir.Write("QAV.CFG", Config(2));
  dir.Write("DIR1", kListing);
  dir.Write("DIR2", kListing);
  const ChildRun run = RunRedirected(kProgram, dir.path());
  EXPECT_EQ(run.exit_status, 0);
  // Without a failure there is no report either: the output is just one line for each header, in
  // directory order.
  EXPECT_EQ(run.output, Created("DIR1.HED") + Created("DIR2.HED"));
  EXPECT_EQ(run.errors, "");
}

// Bytes of the configuration can never reach the terminal as control bytes.
TEST(DiagnosticTest, ControlBytesOfANameAreShownAsHex) {
  ScratchDir dir;
  // The folder does not exist, so the run fails with 76 and has to print the name. Only the
  // unprintable bytes are replaced, with upper-case digits: byte e9 becomes \xE9, while "[2J"
  // stays as it is.
  dir.Write("QAV.CFG", Config(1, "a\x01\x1b[2J\x7f\xe9/"));
  const ChildRun run = RunRedirected(kProgram, dir.path());
  EXPECT_EQ(run.exit_status, 76);
  EXPECT_EQ(run.errors,
            "qav40: listing a\\x01\\x1B[2J\\x7F\\xE9/DIR1: No such file or "
            "directory\n");
}

// A failure while standard error cannot be written still ends with the
// report and the status.
TEST(DiagnosticTest, AClosedStandardErrorLosesOnlyTheDiagnostic) {
  ScratchDir dir;  // no QAV.CFG
  // Handle 2 is standard error. The status and report must equal those of the missing
  // configuration case, which shows that the failed write does not replace the first error.
  const ChildRun run = RunWithHandleClosed(kProgram, dir.path(), 2);
  EXPECT_EQ(run.exit_status, 53);
  EXPECT_EQ(MaskedReports(run.output),
            ReportLine("File not found", "SSSS:OOOO"));
}

// A shared file area as a nightly job run as root meets it: QAV.CFG names
// C:\AREA\LISTS\, the disk has area/lists with the real listing, and
// `area` is world-writable, so another user can make LISTS, which the name
// meets first, exact case winning. What that user plants there (or in a
// shared listing folder) must never aim the run at a file of root's: not
// to overwrite it, nor to create a file in a folder of root's, nor to read
// it into a header or into --check's report. Each refused file fails the
// run with 75 before anything of its directory is written, and --check
// says the same and shows nothing of the file.
// "DEV:INODE" of `path`, as the service manager names the journal's stream
// in JOURNAL_STREAM.
std::string DeviceAndInode(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) ADD_FAILURE() << path;
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// A run whose standard error is the file `errors`, with `environment`;
// standard error as that file holds it after the run.
std::string ErrorsIntoFile(const ScratchDir& dir,
                           const std::filesystem::path& errors,
                           const std::vector<std::string>& environment) {
  std::vector<std::string> words = {"/bin/sh", "-c",
                                    "exec \"$@\" 2>> \"$QAV_ERRORS\"", "sh"};
  for (const std::string& word : EmulatorWords()) words.push_back(word);
  words.push_back(kProgram);
  ChildRequest request(words, dir.path());
  request.built_program = false;
  request.environment = environment;
  request.environment.push_back("QAV_ERRORS=" + errors.string());
  const ChildRun run = RunChild(request);
  EXPECT_EQ(run.exit_status, 53);
  std::ifstream in(errors, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where standard error is the journal's stream, each line there begins
// with the priority the journal keeps it at: a warning at warning
// priority, a diagnostic at error priority. Anywhere else the lines are as
// they always are: the variable must name standard error itself.
TEST(DiagnosticTest, LinesToTheJournalCarryTheirPriority) {
  const std::string warning =
      "qav40: warning: listing DIR1: its lines end in LF alone";
  const std::string diagnostic =
      "qav40: listing DIR2: No such file or directory\n";
  const struct {
    const char* what;
    std::string (*stream)(const ScratchDir&);  // JOURNAL_STREAM, or none
    const char* warning_start;
    const char* diagnostic_start;
  } kCases[] = {
      {"standard error's own device and inode",
       [](const ScratchDir& d) { return DeviceAndInode(d / "errors"); }, "<4>",
       "<3>"},
      {"another file's",
       [](const ScratchDir& d) { return DeviceAndInode(d / "QAV.CFG"); }, "",
       ""},
      {"its device with another inode",
       [](const ScratchDir& d) {
         const std::string own = DeviceAndInode(d / "errors");
         return own.substr(0, own.find(':')) + ":1";
       },
       "", ""},
      {"not a device and inode",
       [](const ScratchDir&) { return std::string("journal"); }, "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("QAV.CFG", Config(2));
    dir.Write("DIR1",
              "ONE.ZIP         100  01-02-93  One\n"
              "TWO.ZIP         200  01-02-93  Two\n");
    dir.Write("errors", "");
    const std::string errors = ErrorsIntoFile(
        dir, dir / "errors", {"JOURNAL_STREAM=" + c.stream(dir)});
    const std::size_t end = errors.find('\n');
    ASSERT_NE(end, std::string::npos) << errors;
    EXPECT_TRUE(errors.starts_with(c.warning_start + warning)) << errors;
    EXPECT_EQ(errors.substr(end + 1), c.diagnostic_start + diagnostic);
  }
}

// A header that a run the service manager started could not write on a
// read-only file system: its diagnostic says that the service's
// protections may be the cause and names the folder to let it write in.
// Run by hand, the diagnostic is the system's reason alone.
TEST(DiagnosticTest, AReadOnlyHeaderOfAServiceRunPointsAtItsProtections) {
  ScratchDir dir;
  dir.Write("QAV.CFG", Config(1, "out/"));
  std::filesystem::create_directory(dir / "out");
  dir.Write("out/DIR1", kListing);
  dir.Write("out/DIR1.HED", "old header");
  const binary::CallFault read_only{"access,open", 1, EROFS, "out/DIR1.HED"};
  const std::string reason =
      "qav40: header out/DIR1.HED: Read-only file system";
  const struct {
    const char* what;
    std::vector<std::string> environment;
    std::string diagnostic;
  } kCases[] = {
      {"under the service manager",
       {"INVOCATION_ID=0123456789abcdef0123456789abcdef"},
       reason +
           "; the service's protections may be the cause, as they leave "
           "only its file area writable: widen them with systemctl edit "
           "on the service, adding ReadWritePaths=" +
           (dir.path() / "out").string() + " under [Service]\n"},
      {"by hand", {"INVOCATION_ID="}, reason + "\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> environment = binary::FaultEnvironment(read_only);
    environment.insert(environment.end(), c.environment.begin(),
                       c.environment.end());
    const ChildRun run =
        RunChild(binary::ProgramRequest(dir.path(), environment));
    EXPECT_EQ(run.exit_status, 70);
    EXPECT_EQ(run.errors, c.diagnostic);
  }
}

TEST(DiagnosticTest, PlantedNamesInSharedFoldersNeverReachRootsFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const uid_t user = nobody->pw_uid;
  const gid_t group = nobody->pw_gid;
  const std::string secret =
      Entry("  31337") + "TOPSECRET misaligned line of root's\r\n";
  using Arrange = std::function<void(const std::filesystem::path&)>;
  const auto planted_link = [&](const std::filesystem::path& target,
                                const char* name) -> Arrange {
    return [target, name, user, group](const std::filesystem::path& area) {
      std::filesystem::remove(area / "LISTS" / name);
      std::filesystem::create_symlink(area.parent_path() / target,
                                      area / "LISTS" / name);
      ASSERT_EQ(::lchown((area / "LISTS" / name).c_str(), user, group), 0);
    };
  };
  // Without the attacker's LISTS the run reads root's lists, of mode
  // `mode` and group `lists_group`.
  const auto shared_lists = [](const std::filesystem::path& area, mode_t mode,
                               gid_t lists_group) {
    std::filesystem::remove_all(area / "LISTS");
    ASSERT_EQ(::chown((area / "lists").c_str(), 0, lists_group), 0);
    ASSERT_EQ(::chmod((area / "lists").c_str(), mode), 0);
    std::filesystem::remove(area / "lists/DIR1");
  };
  // A second name of root's file given in root's lists, which outlives the
  // other once root replaces the file by rename (as a password file is):
  // then the listing has one name and is a file only root may read. The
  // superuser makes the link here, whom fs.protected_hardlinks never
  // restricts: where it is 0, anyone who may write in the folder can.
  const auto outlived_second_name = [&](mode_t mode,
                                        gid_t lists_group) -> Arrange {
    return [&, mode, lists_group](const std::filesystem::path& area) {
      shared_lists(area, mode, lists_group);
      const std::filesystem::path file = area.parent_path() / "secret";
      std::filesystem::create_hard_link(file, area / "lists/DIR1");
      std::filesystem::copy_file(file, area.parent_path() / "secret.new");
      ASSERT_EQ(::chmod((area.parent_path() / "secret.new").c_str(), 0600), 0);
      std::filesystem::rename(area.parent_path() / "secret.new", file);
    };
  };
  // The writer a case holds open on a FIFO for all of its runs, as a
  // process that never closes it would; -1 for none.
  int writer = -1;
  const struct {
    const char* what;
    Arrange arrange;  // on the area, after the attacker's LISTS is made
    int status;
    std::string console;
    std::string diagnostic;  // "" for none
  } kCases[] = {
      {"header link in the substituted folder to a file of root's",
       planted_link("secret", "DIR1.HED"), 75, "",
       "qav40: header C:\\AREA\\LISTS\\DIR1.HED: symbolic link not "
       "followed: it is owned by user 65534, who is not the user the run runs "
       "as, and what it names is owned by user 0\n"},
      {"dangling header link into a folder of root's",
       planted_link("rootonly/NEW", "DIR1.HED"), 75, "",
       "qav40: header C:\\AREA\\LISTS\\DIR1.HED: symbolic link not "
       "followed: it is owned by user 65534, who is not the user the run runs "
       "as, and the folder it would create its file in is owned by user 0\n"},
      {"listing link to a file of root's", planted_link("secret", "DIR1"), 75,
       "",
       "qav40: listing C:\\AREA\\LISTS\\DIR1: symbolic link not followed: "
       "it is owned by user 65534, who is not the user the run runs as, and "
       "what it names is owned by user 0\n"},
      {"listing that is a second name of a file of root's, in a folder of "
       "the attacker's that only they may write in",
       [&](const std::filesystem::path& area) {
         std::filesystem::remove(area / "LISTS/DIR1");
         std::filesystem::create_hard_link(area.parent_path() / "secret",
                                           area / "LISTS/DIR1");
       },
       75, "",
       "qav40: listing C:\\AREA\\LISTS\\DIR1: not read: it has 2 hard "
       "links, it is owned by user 0, and its folder by user 65534\n"},
      {"listing that is a second name of a file of root's, in a folder of "
       "root's that others may write in",
       [&](const std::filesystem::path& area) {
         shared_lists(area, 01777, 0);
         std::filesystem::create_hard_link(area.parent_path() / "secret",
                                           area / "lists/DIR1");
       },
       75, "",
       "qav40: listing C:\\AREA\\LISTS\\DIR1: not read: it has 2 hard "
       "links in a folder that others than its owner may write in\n"},
      {"listing that outlived its second name, in a folder of root's that "
       "others may write in",
       outlived_second_name(01777, 0), 75, "",
       "qav40: listing C:\\AREA\\LISTS\\DIR1: not read: others may write "
       "in its folder, and they may not read it\n"},
      {"listing that outlived its second name, in a folder of root's that "
       "its group may write in",
       outlived_second_name(0770, group), 75, "",
       "qav40: listing C:\\AREA\\LISTS\\DIR1: not read: group 65534 may "
       "write in its folder, and neither it nor others may read it\n"},
      {"listing that is a FIFO of the attacker's with a writer that never "
       "closes it, in a folder of root's that others may write in",
       [&](const std::filesystem::path& area) {
         shared_lists(area, 01777, 0);
         const std::filesystem::path fifo = area / "lists/DIR1";
         ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
         ASSERT_EQ(::lchown(fifo.c_str(), user, group), 0);
         // Open for reading and writing, it is open for writing at once.
         writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
         ASSERT_GE(writer, 0);
       },
       75, "",
       "qav40: listing C:\\AREA\\LISTS\\DIR1: FIFO not read: it is owned "
       "by user 65534, who is not the user the run runs as, in a folder of "
       "user 0's that others than its owner may write in\n"},
      // Followed: a link of the user's own, to the user's own file.
      {"links of the attacker's to the attacker's own files",
       [&](const std::filesystem::path& area) {
         std::filesystem::rename(area / "LISTS/DIR1", area / "LISTS/real");
         planted_link("area/LISTS/real", "DIR1")(area);
         planted_link("area/LISTS/made", "DIR1.HED")(area);
       },
       0, Created("C:\\AREA\\LISTS\\DIR1.HED"), ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::filesystem::path area = dir.path() / "area";
    dir.Write("QAV.CFG", Config(1, "C:\\AREA\\LISTS\\"));
    dir.Write("secret", secret);
    ASSERT_EQ(::chmod((dir / "secret").c_str(), 0600), 0);
    std::filesystem::create_directories(dir.path() / "rootonly");
    ASSERT_EQ(::chmod((dir / "rootonly").c_str(), 0700), 0);
    std::filesystem::create_directories(area / "lists");
    ASSERT_EQ(::chmod(area.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    dir.Write("area/lists/DIR1", kListing);
    // The attacker's folder, with the listing copied in.
    std::filesystem::create_directory(area / "LISTS");
    dir.Write("area/LISTS/DIR1", kListing);
    for (const char* name : {"area/LISTS", "area/LISTS/DIR1"}) {
      ASSERT_EQ(::chown((dir / name).c_str(), user, group), 0);
    }
    ASSERT_NO_FATAL_FAILURE(c.arrange(area));
    const auto state = [&] {
      std::map<std::string, FolderSnapshot> folders;
      for (const char* name :
           {"", "area", "area/lists", "area/LISTS", "rootonly"}) {
        if (dir.Exists(name) || name[0] == '\0') {
          folders[name] = WithoutAccessTimes(SnapshotOf(dir.path() / name));
        }
      }
      return folders;
    };
    const auto before = state();
    const std::vector<std::string> drive = {"QAV40_DRIVE_C=" +
                                            dir.path().string()};
    // A run that waits for the writer fails in seconds.
    constexpr int kTimeLimitMs = 10'000;
    ChildRequest check(binary::ProgramRequest(dir.path(), drive));
    check.command.push_back("--check");
    check.time_limit_ms = kTimeLimitMs;
    const ChildRun checked = RunChild(check);
    EXPECT_FALSE(checked.timed_out);
    EXPECT_EQ(checked.exit_status, c.status) << checked.output;
    // The report names the scratch folder, whose random name may hold the
    // secret's digits: they are looked for in the rest.
    std::string shown = checked.output;
    const std::string folder = dir.path().string();
    for (std::size_t at; (at = shown.find(folder)) != std::string::npos;) {
      shown.erase(at, folder.size());
    }
    EXPECT_EQ(shown.find("TOPSECRET"), std::string::npos);
    EXPECT_EQ(shown.find("31337"), std::string::npos);
    if (!c.diagnostic.empty()) {
      EXPECT_NE(checked.output.find("        " + c.diagnostic),
                std::string::npos)
          << checked.output;
    }
    EXPECT_EQ(state(), before) << "--check wrote nothing";
    ChildRequest request(binary::ProgramRequest(dir.path(), drive));
    request.time_limit_ms = kTimeLimitMs;
    const ChildRun run = RunChild(request);
    EXPECT_FALSE(run.timed_out);
    if (writer >= 0) ::close(std::exchange(writer, -1));
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(run.errors, c.diagnostic);
    if (c.status != 0) {
      EXPECT_EQ(MaskedReports(run.output),
                c.console + ReportLine("Path/File access error", "SSSS:OOOO"));
      EXPECT_EQ(state(), before) << "nothing of the directory written";
    } else {
      EXPECT_EQ(run.output, c.console);
      EXPECT_NE(dir.Read("area/LISTS/made").find("Files"), std::string::npos);
    }
    EXPECT_EQ(dir.Read("secret"), secret);
    EXPECT_FALSE(dir.Exists("rootonly/NEW"));
  }
}

}  // namespace
}  // namespace qav
