// SPDX-License-Identifier: MIT
// What only the Windows host shows: sharing with other programs, the
// read-only attribute, drive letters and UTF-16 names, device names, the
// hidden temporary file and its leftovers, and the host's error codes.
#include "platform/win32_host.h"

#include <gtest/gtest.h>
#include <windows.h>
// Windows headers after windows.h.
#include <sddl.h>

#include <filesystem>
#include <string>

#include "failure/failure.h"
#include "platform/host_errors.h"
#include "platform/temporary_names.h"
#include "platform/win32_links.h"
#include "tests/support/failures.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/watchdog.h"

namespace qav {
namespace {

constexpr std::string_view kOld = "old header\r\nwith \x1a and \n inside";
constexpr std::string_view kNew = "new\r\n\x1a\nbytes";

std::optional<std::string> NoDrives(char /*letter*/) { return std::nullopt; }

// The attributes `path` was given, read through a handle of it: Wine adds
// the hidden attribute to every name that begins with a dot when asked by
// name, but not when asked by handle.
DWORD AttributesByHandle(const std::wstring& path) {
  HANDLE handle =
      ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
  FILE_BASIC_INFO basic{};
  const BOOL read = ::GetFileInformationByHandleEx(handle, FileBasicInfo,
                                                   &basic, sizeof basic);
  ::CloseHandle(handle);
  return read != 0 ? basic.FileAttributes : INVALID_FILE_ATTRIBUTES;
}

// Another program's open of `path` with `sharing`: held until it goes.
class HeldOpen final {
 public:
  HeldOpen(const std::filesystem::path& path, DWORD sharing)
      : handle_(::CreateFileW(path.wstring().c_str(), GENERIC_READ, sharing,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr)) {}
  ~HeldOpen() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

class Win32HostTest : public ::testing::Test {
 protected:
  // The folder's path is plain ASCII; `name` keeps its code page 437
  // bytes as they are.
  std::string Name(std::string_view name) const {
    return dir_.path().string() + "\\" + std::string(name);
  }

  // Writes `bytes` as the whole of `name` through the host.
  void WriteWhole(std::string_view name, std::string_view bytes) {
    const HostFile file = host_.OpenForWriting(Name(name));
    host_.CutToZeroLength(file);
    host_.StoreBlock(file, bytes.data(), bytes.size());
    host_.Close(file);
  }

  std::string ReadWhole(std::string_view name) {
    const HostFile file = host_.OpenForReading(Name(name));
    std::string bytes;
    char buffer[7];
    while (const std::size_t got =
               host_.ReadBlock(file, buffer, sizeof buffer)) {
      bytes.append(buffer, got);
    }
    host_.Close(file);
    return bytes;
  }

  // The names in the folder, each one.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDir dir_;
  Win32Host host_{NoDrives};
};

TEST_F(Win32HostTest, BytesGoThroughUnchangedBothWays) {
  WriteWhole("DIR1.HED", kNew);
  EXPECT_EQ(dir_.Read("DIR1.HED"), kNew);
  EXPECT_EQ(ReadWhole("DIR1.HED"), kNew);
  // A read at an offset leaves the read position where it was.
  dir_.Write("DIR1", "0123456789");
  const HostFile file = host_.OpenForReading(Name("DIR1"));
  char first[3];
  ASSERT_EQ(host_.ReadBlock(file, first, 3), 3u);
  char at[4];
  ASSERT_EQ(host_.ReadBlockAt(file, 6, at, 4), 4u);
  EXPECT_EQ(std::string(at, 4), "6789");
  ASSERT_EQ(host_.ReadBlock(file, first, 3), 3u);
  EXPECT_EQ(std::string(first, 3), "345");
  host_.Close(file);
}

TEST_F(Win32HostTest, AReplacedHeaderIsPlainAndLeavesNoTemporaryFile) {
  dir_.Write("DIR1.HED", std::string(5000, 'x'));
  WriteWhole("dir1.hed", kNew);  // the file system matches case itself
  EXPECT_EQ(dir_.Read("DIR1.HED"), kNew);
  WriteWhole("DIR2.HED", kOld);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"DIR1.HED", "DIR2.HED"}));
  for (const char* name : {"DIR1.HED", "DIR2.HED"}) {
    const DWORD attributes =
        ::GetFileAttributesW((dir_.path() / name).wstring().c_str());
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              0u)
        << name;
  }
}

TEST_F(Win32HostTest, TheTemporaryFileIsHiddenAndAFailureLeavesTheOldHeader) {
  dir_.Write("DIR1.HED", kOld);
  const HostFile file = host_.OpenForWriting(Name("DIR1.HED"));
  host_.CutToZeroLength(file);
  host_.StoreBlock(file, kNew.data(), 3);
  // Mid-write the old header is whole, and the new bytes are in a hidden
  // file beside it that no other run may delete.
  EXPECT_EQ(dir_.Read("DIR1.HED"), kOld);
  const std::wstring temporary =
      TemporaryNameFor(std::wstring_view((dir_.path() / "DIR1.HED").wstring()),
                       ::GetCurrentProcessId());
  const DWORD attributes = AttributesByHandle(temporary);
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(::DeleteFileW(temporary.c_str()), 0);
  // A dot file not made hidden reads so: the attribute is the file's own.
  dir_.Write(".PLAIN", "x");
  EXPECT_EQ(AttributesByHandle((dir_.path() / ".PLAIN").wstring()) &
                FILE_ATTRIBUTE_HIDDEN,
            0u);
  std::filesystem::remove(dir_.path() / ".PLAIN");
  host_.Release(file);
  EXPECT_EQ(dir_.Read("DIR1.HED"), kOld);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"DIR1.HED"}));
}

// An old header that another program removes while the new one is
// written is no failure: the new file takes the name at the close.
TEST_F(Win32HostTest, AHeaderRemovedWhileItsReplacementIsWrittenIsCreated) {
  dir_.Write("DIR1.HED", kOld);
  const HostFile file = host_.OpenForWriting(Name("DIR1.HED"));
  host_.CutToZeroLength(file);
  host_.StoreBlock(file, kNew.data(), kNew.size());
  ASSERT_NE(::DeleteFileW((dir_.path() / "DIR1.HED").wstring().c_str()), 0);
  const std::optional<FailureNumber> failure =
      FailureOf([&] { host_.Close(file); });
  EXPECT_EQ(failure, std::nullopt);
  EXPECT_EQ(dir_.Read("DIR1.HED"), kNew);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"DIR1.HED"}));
}

// A store the host refuses midway spoils the replacement: closed after
// it, the old file stays whole and the new bytes go.
TEST_F(Win32HostTest, AReplacementClosedAfterARefusedStoreLeavesTheOldFile) {
  dir_.Write("DIR1.HED", kOld);
  // Bytes the host cannot read: the store is refused as it begins.
  void* unreadable =
      ::VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
  ASSERT_NE(unreadable, nullptr);
  const HostFile file = host_.OpenForWriting(Name("DIR1.HED"));
  host_.CutToZeroLength(file);
  host_.StoreBlock(file, kNew.data(), kNew.size());
  const std::optional<FailureNumber> failure = FailureOf([&] {
    host_.StoreBlock(file, static_cast<const char*>(unreadable), 100);
  });
  host_.Close(file);
  ::VirtualFree(unreadable, 0, MEM_RELEASE);
  EXPECT_NE(failure, std::nullopt);
  EXPECT_EQ(dir_.Read("DIR1.HED"), kOld);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"DIR1.HED"}));
}

TEST_F(Win32HostTest, AHeaderHeldWithoutDeleteSharingFailsAfterRetrying) {
  dir_.Write("DIR1.HED", kOld);
  HeldOpen reader(dir_.path() / "DIR1.HED", FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(reader.held());
  const HostFile file = host_.OpenForWriting(Name("DIR1.HED"));
  host_.StoreBlock(file, kNew.data(), kNew.size());
  const DWORD start = ::GetTickCount();
  const std::optional<FailureNumber> failure =
      FailureOf([&] { host_.Close(file); });
  const DWORD waited = ::GetTickCount() - start;
  EXPECT_EQ(failure, FailureNumber::kPermissionDenied);
  EXPECT_GE(waited,
            static_cast<DWORD>(Win32Replacements::kReplaceRetries *
                               Win32Replacements::kReplaceRetryMilliseconds) -
                50);
  EXPECT_EQ(dir_.Read("DIR1.HED"), kOld);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"DIR1.HED"}));
}

TEST_F(Win32HostTest, AHeaderHeldWithNoSharingIsRefusedAtTheOpen) {
  dir_.Write("DIR1.HED", kOld);
  HeldOpen reader(dir_.path() / "DIR1.HED", 0);
  ASSERT_TRUE(reader.held());
  EXPECT_FAILURE(host_.OpenForWriting(Name("DIR1.HED")),
                 FailureNumber::kPermissionDenied);
  EXPECT_FAILURE(host_.OpenForReading(Name("DIR1.HED")),
                 FailureNumber::kPermissionDenied);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"DIR1.HED"}));
}

TEST_F(Win32HostTest, AReadOnlyHeaderIsRefusedAndKept) {
  dir_.Write("DIR1.HED", kOld);
  const std::wstring path = (dir_.path() / "DIR1.HED").wstring();
  ASSERT_NE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  const WritingPlace place = host_.InspectWriting(Name("DIR1.HED"));
  EXPECT_EQ(place.outlook, WritingOutlook::kReadOnlyFile);
  EXPECT_EQ(place.failure, FailureNumber::kPathFileAccessError);
  EXPECT_FAILURE(host_.OpenForWriting(Name("DIR1.HED")),
                 FailureNumber::kPathFileAccessError);
  EXPECT_EQ(dir_.Read("DIR1.HED"), kOld);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"DIR1.HED"}));
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Each place a header cannot be written is foreseen with what the open
// then raises: its failure, error number and reason, which the dry run
// reports as the run's own diagnostic.
TEST_F(Win32HostTest, InspectWritingForeseesTheOpenWithItsReason) {
  dir_.Write("OLD.HED", kOld);
  dir_.Write("LOCKED.HED", kOld);
  std::filesystem::create_directory(dir_.path() / "FOLDER.HED");
  const std::wstring locked = (dir_.path() / "LOCKED.HED").wstring();
  ASSERT_NE(::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  const struct {
    const char* name;
    WritingOutlook outlook;
  } kCases[] = {
      {"NEW.HED", WritingOutlook::kNewFile},
      {"OLD.HED", WritingOutlook::kExistingFile},
      {"FOLDER.HED", WritingOutlook::kFolder},
      {"LOCKED.HED", WritingOutlook::kReadOnlyFile},
      {"NOFOLDER\\X.HED", WritingOutlook::kMissingFolder},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const WritingPlace place = host_.InspectWriting(Name(c.name));
    EXPECT_EQ(place.outlook, c.outlook);
    const std::optional<Failure> opened =
        RaisedBy([&] { host_.Close(host_.OpenForWriting(Name(c.name))); });
    if (c.outlook == WritingOutlook::kNewFile ||
        c.outlook == WritingOutlook::kExistingFile) {
      EXPECT_FALSE(opened.has_value());
      continue;
    }
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->number(), place.failure);
    EXPECT_EQ(opened->context().error_number, place.error_number);
    EXPECT_EQ(opened->context().reason, place.reason);
    EXPECT_FALSE(place.reason.empty());
  }
  EXPECT_EQ(dir_.Read("LOCKED.HED"), kOld);
  ::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Win32HostTest, AFileWithASecondNameIsWrittenInPlace) {
  dir_.Write("DIR1.HED", kOld);
  const std::wstring second = (dir_.path() / "SECOND.HED").wstring();
  ASSERT_NE(
      ::CreateHardLinkW(second.c_str(),
                        (dir_.path() / "DIR1.HED").wstring().c_str(), nullptr),
      0);
  WriteWhole("DIR1.HED", kNew);
  EXPECT_EQ(dir_.Read("SECOND.HED"), kNew) << "still one file of two names";
}

TEST_F(Win32HostTest, RefusalsMapToTheirFailures) {
  dir_.Write("DIR1", "x");
  std::filesystem::create_directory(dir_.path() / "FOLDER");
  EXPECT_FAILURE(host_.OpenForReading(Name("MISSING")),
                 FailureNumber::kFileNotFound);
  EXPECT_FAILURE(host_.OpenForReading(Name("NOFOLDER\\DIR1")),
                 FailureNumber::kPathNotFound);
  EXPECT_FAILURE(host_.OpenForReading(Name("FOLDER")),
                 FailureNumber::kPathFileAccessError);
  EXPECT_FAILURE(host_.OpenForWriting(Name("NOFOLDER/DIR1.HED")),
                 FailureNumber::kPathNotFound);
  EXPECT_FAILURE(host_.OpenForWriting(Name("FOLDER")),
                 FailureNumber::kPathFileAccessError);
  EXPECT_EQ(host_.InspectWriting(Name("FOLDER")).outlook,
            WritingOutlook::kFolder);
  EXPECT_EQ(host_.InspectWriting(Name("NOFOLDER/X")).outlook,
            WritingOutlook::kMissingFolder);
  EXPECT_EQ(host_.InspectWriting(Name("NEW.HED")).outlook,
            WritingOutlook::kNewFile);
  EXPECT_EQ(host_.InspectWriting(Name("DIR1")).outlook,
            WritingOutlook::kExistingFile);
  // A part longer than the volume takes is a bad name, a folder's too; one
  // of the longest length is a name.
  const std::string longest(255, 'N');
  const std::string too_long(256, 'N');
  EXPECT_FAILURE(host_.OpenForReading(Name(too_long + "\\DIR1")),
                 FailureNumber::kBadFileName);
  EXPECT_FAILURE(host_.OpenForReading(Name(too_long)),
                 FailureNumber::kBadFileName);
  EXPECT_FAILURE(host_.OpenForWriting(Name(too_long + "/DIR1.HED")),
                 FailureNumber::kBadFileName);
  EXPECT_FAILURE(host_.InspectWriting(Name(too_long)),
                 FailureNumber::kBadFileName);
  EXPECT_FAILURE(host_.OpenForReading(Name(longest + "\\DIR1")),
                 FailureNumber::kPathNotFound);
  EXPECT_FAILURE(host_.OpenForReading(Name(longest)),
                 FailureNumber::kFileNotFound);
}

TEST_F(Win32HostTest, DeviceNamesAreRefusedAsNoFile) {
  // Each spelling the host rewrites to a device is one too, and none of
  // them is opened (a serial port would hold the run).
  const struct {
    const char* name;
    const char* device;
  } kCases[] = {
      {"NUL", "NUL"},
      {"con", "con"},
      {"LISTS\\AUX.HED", "AUX.HED"},
      {"C:COM1", "COM1"},
      {"lpt9.txt", "lpt9.txt"},
      {"PRN ", "PRN "},
      {"CONOUT$", "CONOUT$"},
      {"NUL\\.", "NUL"},
      {"NUL:", "NUL"},
      {"CON\\.", "CON"},
      {"COM1:", "COM1"},
      {"COM1:DIR1", "COM1"},
      {"nul:DIR1.HED", "nul"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::optional<Failure> failure =
        RaisedBy([&] { host_.OpenForReading(c.name); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), FailureNumber::kBadFileName);
    EXPECT_EQ(failure->context().reason,
              "\"" + std::string(c.device) +
                  "\" is the name of a device, not of a file");
    EXPECT_FAILURE(host_.OpenForWriting(c.name), FailureNumber::kBadFileName);
    EXPECT_FAILURE(host_.InspectWriting(c.name), FailureNumber::kBadFileName);
  }
  // Names that only begin like one are files.
  dir_.Write("CONFIG.HED", "x");
  dir_.Write("COM10", "y");
  dir_.Write("COM0", "z");
  dir_.Write("lpt0.hed", "0");
  EXPECT_EQ(ReadWhole("CONFIG.HED"), "x");
  EXPECT_EQ(ReadWhole("COM10"), "y");
  EXPECT_EQ(ReadWhole("COM0"), "z");
  EXPECT_EQ(ReadWhole("LPT0.HED"), "0");
}

TEST_F(Win32HostTest, NamesAreCodePage437AndDrivesAreTheHostsOwn) {
  // 82h is e acute in code page 437.
  WriteWhole("CAF\x82.HED", kNew);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / L"CAF\u00e9.HED"));
  EXPECT_EQ(ReadWhole("caf\x90.hed"), kNew);  // 90h: capital E acute
  // A full name with its drive letter, and forward slashes, as they are.
  std::string forward = Name("CAF\x82.HED");
  std::replace(forward.begin(), forward.end(), '\\', '/');
  const HostFile full = host_.OpenForReading(forward);
  char byte = 0;
  EXPECT_EQ(host_.ReadBlock(full, &byte, 1), 1u);
  host_.Close(full);
  // A drive mapped by the environment names its folder.
  const std::string folder = dir_.path().string();
  Win32Host mapped([&](char letter) -> std::optional<std::string> {
    if (letter == 'Q' || letter == 'q') return folder;
    return std::nullopt;
  });
  const HostFile file = mapped.OpenForReading("q:\\CAF\x82.HED");
  mapped.Close(file);
  const HostFile relative = mapped.OpenForReading("Q:caf\x82.hed");
  mapped.Close(relative);
  // The drive alone names its folder too, not the current one.
  for (const char* prefix : {"Q:\\", "Q:"}) {
    SCOPED_TRACE(prefix);
    EXPECT_EQ(mapped.InspectPrefix(prefix).folder, folder + "\\");
    EXPECT_TRUE(mapped.InspectPrefix(prefix).folder_exists);
  }
}

TEST_F(Win32HostTest, NamesAsGivenAreTheSystemsOwnWithNoDriveMapped) {
  dir_.Write("DIR1.HED", kOld);
  const std::string folder = dir_.path().string();
  const auto drives = [&](char) -> std::optional<std::string> {
    return folder;
  };
  Win32Host given(drives, NameRules::kAsGiven);
  // A drive letter is the host's own drive, mapped or not.
  const HostFile file = given.OpenForReading(Name("DIR1.HED"));
  given.Close(file);
  const std::optional<Failure> missing =
      RaisedBy([&] { given.OpenForReading("Q:DIR1.HED"); });
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->number(), FailureNumber::kDeviceUnavailable);
  EXPECT_EQ(missing->context().reason, "drive Q: does not exist");
  Win32Host configured(drives);
  const HostFile mapped = configured.OpenForReading("Q:DIR1.HED");
  configured.Close(mapped);
  EXPECT_FAILURE(given.OpenForReading("AUX"), FailureNumber::kBadFileName);
}

TEST_F(Win32HostTest, LeftoversOfEndedRunsGoAndHeldOnesStay) {
  dir_.Write("DIR1.HED", kOld);
  // No process has an id this large and odd; a live run's file is held
  // without delete sharing, as its run holds it.
  dir_.Write(".DIR1.HED.qav40-2147483647", "ended");
  dir_.Write(".dir1.hed.qav40-2147483645", "ended, other case");
  dir_.Write(".DIR1.HED.qav40-2147483643", "held");
  dir_.Write(".DIR2.HED.qav40-2147483647", "another header's");
  HeldOpen live(dir_.path() / ".DIR1.HED.qav40-2147483643", FILE_SHARE_READ);
  ASSERT_TRUE(live.held());
  WriteWhole("DIR1.HED", kNew);
  EXPECT_EQ(Entries(), (std::vector<std::string>{".DIR1.HED.qav40-2147483643",
                                                 ".DIR2.HED.qav40-2147483647",
                                                 "DIR1.HED"}));
}

// A name of the temporary form taken by a folder is passed over for the
// next, and the sweep leaves a folder of the form alone; names planted for
// every try fail the header, which stays as it was, never written in place.
TEST_F(Win32HostTest, TakenTemporaryNamesArePassedOverNeverWrittenInPlace) {
  const std::uint32_t pid = ::GetCurrentProcessId();
  const auto temporary = [&](int attempt) {
    return TemporaryNameFor(std::string_view("DIR1.HED"), pid, attempt);
  };
  dir_.Write("DIR1.HED", kOld);
  std::filesystem::create_directory(dir_.path() / temporary(0));
  std::filesystem::create_directory(dir_.path() / ".DIR1.HED.qav40-2147483647");
  WriteWhole("DIR1.HED", kNew);
  EXPECT_EQ(dir_.Read("DIR1.HED"), kNew);
  // In the order `Entries` gives, whatever the process id's digits.
  std::vector<std::string> kept = {temporary(0), ".DIR1.HED.qav40-2147483647",
                                   "DIR1.HED"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Entries(), kept);
  for (int attempt = 1; attempt < kTemporaryNameTries; ++attempt) {
    std::filesystem::create_directory(dir_.path() / temporary(attempt));
  }
  const std::optional<Failure> failure =
      RaisedBy([&] { host_.OpenForWriting(Name("DIR1.HED")); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->number(),
            FailureFor(HostOperation::kCreate, ERROR_FILE_EXISTS));
  EXPECT_EQ(dir_.Read("DIR1.HED"), kNew);
}

// The folder a listing was read in is the one its header is written in: a
// folder swapped for a link to another folder after the read leaves that
// other folder as it was, and the header is refused. The link is a Unix
// one the build made (QAV_SWAP_AREA: swap\LISTS, leading to vault), put in
// the listing's place by renaming the folders that hold them.
TEST(Win32FolderSwapTest, AFolderSwappedForALinkAfterTheListingIsNotWrittenIn) {
#ifndef QAV_SWAP_AREA
  GTEST_SKIP() << "the build made no link to swap in";
#else
  const std::filesystem::path area =
      std::filesystem::path(QAV_SWAP_AREA).make_preferred();
  const std::filesystem::path vault = area / "vault";
  const std::filesystem::path header = area / "run" / "LISTS" / "DIR1.HED";
  const auto rename = [&](const char* from, const char* to) {
    return ::MoveFileW((area / from).wstring().c_str(),
                       (area / to).wstring().c_str()) != 0;
  };
  // What an earlier run of the test may have left.
  if (std::filesystem::exists(area / "run.old")) {
    ASSERT_TRUE(rename("run", "swap"));
    ASSERT_TRUE(rename("run.old", "run"));
  }
  std::filesystem::remove_all(area / "run");
  for (const auto& entry : std::filesystem::directory_iterator(vault)) {
    std::filesystem::remove_all(entry.path());
  }
  WriteFileBytes(vault / "DIR1.HED", "another folder's own");
  std::filesystem::create_directories(area / "run" / "LISTS");
  WriteFileBytes(area / "run" / "LISTS" / "DIR1", "listing");
  WriteFileBytes(header, kOld);
  Win32Host host(NoDrives);
  host.Close(host.OpenForReading((area / "run" / "LISTS" / "DIR1").string()));
  ASSERT_TRUE(rename("run", "run.old"));
  ASSERT_TRUE(rename("swap", "run"));
  ASSERT_EQ(ReadFileBytes(header), "another folder's own");
  const std::optional<Failure> failure = RaisedBy([&] {
    const HostFile file = host.OpenForWriting(header.string());
    host.StoreBlock(file, kNew.data(), kNew.size());
    host.Close(file);
  });
  ASSERT_TRUE(rename("run", "swap"));
  ASSERT_TRUE(rename("run.old", "run"));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->number(), FailureNumber::kPathFileAccessError);
  EXPECT_EQ(failure->context().reason,
            "the folder was replaced since its listing was read, so nothing "
            "is written there");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(vault)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"DIR1.HED"});
  EXPECT_EQ(ReadFileBytes(vault / "DIR1.HED"), "another folder's own");
  EXPECT_EQ(ReadFileBytes(header), kOld);
#endif
}

// A security identifier from its text, freed with its holder; null for
// no text.
class SidFromText final {
 public:
  explicit SidFromText(const char* text) {
    if (text != nullptr) {
      EXPECT_NE(::ConvertStringSidToSidA(text, &sid_), 0);
    }
  }
  ~SidFromText() { ::LocalFree(sid_); }
  SidFromText(const SidFromText&) = delete;
  SidFromText& operator=(const SidFromText&) = delete;
  void* get() const { return sid_; }

 private:
  PSID sid_ = nullptr;
};

// The owner rule of a link on its own: Wine gives no link an owner of its
// own, so a followed link's owner cannot be arranged there.
TEST(Win32LinkRuleTest, ALinkIsFollowedForTheRunnerAnAdministratorOrItsOwner) {
  constexpr const char* kRunner = "S-1-5-21-1-2-3-1000";
  constexpr const char* kOther = "S-1-5-21-1-2-3-1001";
  const struct {
    const char* what;
    const char* owner;
    const char* runner;
    const char* target_owner;
    bool followed;
  } kCases[] = {
      {"the runner's", kRunner, kRunner, nullptr, true},
      {"another user's", kOther, kRunner, nullptr, false},
      {"another user's, to a file of theirs", kOther, kRunner, kOther, true},
      {"another user's, to the runner's file", kOther, kRunner, kRunner, false},
      {"the Administrators group's", "S-1-5-32-544", kRunner, kOther, true},
      {"the system's", "S-1-5-18", kRunner, nullptr, true},
      {"the Users group's", "S-1-5-32-545", kRunner, kRunner, false},
      {"everyone's", "S-1-1-0", kRunner, nullptr, false},
      {"another user's, the runner unknown", kOther, nullptr, nullptr, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const SidFromText owner(c.owner);
    const SidFromText runner(c.runner);
    const SidFromText target_owner(c.target_owner);
    EXPECT_EQ(MayFollowLink(owner.get(), runner.get(), target_owner.get()),
              c.followed);
  }
}

// A listing that is a named pipe ends when its writer goes.
TEST_F(Win32HostTest, APipeIsReadToWhereItsWriterCloses) {
  const Watchdog watchdog(kFifoTestLimit, "a read of a named pipe");
  const std::string name =
      "\\\\.\\pipe\\qav40-test-" + std::to_string(::GetCurrentProcessId());
  const std::wstring wide(name.begin(), name.end());
  HANDLE writer =
      ::CreateNamedPipeW(wide.c_str(), PIPE_ACCESS_OUTBOUND,
                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const HostFile file = host_.OpenForReading(name);
  // Connected by the open; what is written waits in the pipe.
  DWORD put = 0;
  ASSERT_NE(::WriteFile(writer, kOld.data(), static_cast<DWORD>(kOld.size()),
                        &put, nullptr),
            0);
  ASSERT_EQ(put, kOld.size());
  ::CloseHandle(writer);
  std::string bytes;
  const std::optional<FailureNumber> failure = FailureOf([&] {
    char buffer[7];
    while (const std::size_t got =
               host_.ReadBlock(file, buffer, sizeof buffer)) {
      bytes.append(buffer, got);
    }
  });
  host_.Close(file);
  EXPECT_EQ(failure, std::nullopt);
  EXPECT_EQ(bytes, kOld);
}

TEST(Win32ErrorsTest, CodesMapToFailuresWithTheHostsEnglishText) {
  struct Case {
    DWORD code;
    HostOperation operation;
    FailureNumber failure;
  };
  using enum FailureNumber;
  // clang-format off
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND,      HostOperation::kOpenForReading,   kFileNotFound},
      {ERROR_PATH_NOT_FOUND,      HostOperation::kOpenForReading,   kPathNotFound},
      {ERROR_ACCESS_DENIED,       HostOperation::kOpenForWriting,   kPathFileAccessError},
      {ERROR_CANNOT_MAKE,         HostOperation::kOpenForReading,   kPathFileAccessError},
      {ERROR_CANNOT_MAKE,         HostOperation::kOpenForWriting,   kTooManyFiles},
      {ERROR_CANNOT_MAKE,         HostOperation::kCreate,           kTooManyFiles},
      {ERROR_SHARING_VIOLATION,   HostOperation::kReadStoreOrClose, kPermissionDenied},
      {ERROR_LOCK_VIOLATION,      HostOperation::kReadStoreOrClose, kPermissionDenied},
      {ERROR_DISK_FULL,           HostOperation::kReadStoreOrClose, kDiskFull},
      {ERROR_DISK_FULL,           HostOperation::kCreate,           kTooManyFiles},
      {ERROR_TOO_MANY_OPEN_FILES, HostOperation::kOpenForWriting,   kTooManyFiles},
      {ERROR_INVALID_NAME,        HostOperation::kOpenForReading,   kBadFileName},
      {ERROR_NOT_READY,           HostOperation::kReadStoreOrClose, kDiskNotReady},
      {ERROR_WRITE_PROTECT,       HostOperation::kReadStoreOrClose, kPermissionDenied},
      {ERROR_CRC,                 HostOperation::kReadStoreOrClose, kDeviceIoError},
      {ERROR_WRITE_FAULT,         HostOperation::kReadStoreOrClose, kDeviceFault},
      {ERROR_INVALID_DRIVE,       HostOperation::kOpenForReading,   kDeviceUnavailable},
      {ERROR_INVALID_HANDLE,      HostOperation::kOpenForReading,   kFileNotFound},
      {ERROR_INVALID_HANDLE,      HostOperation::kReadStoreOrClose, kPathFileAccessError},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(FailureFor(c.operation, static_cast<int>(c.code)), c.failure);
  }
  const std::string text = HostErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  EXPECT_TRUE(std::isupper(static_cast<unsigned char>(text[0]))) << text;
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  EXPECT_NE(text.back(), '.');
  EXPECT_NE(text, HostErrorText(ERROR_ACCESS_DENIED));
}

TEST(Win32HostCodeTest, CodeIsOffsetFromTheModulesBase) {
  Win32Host host(NoDrives);
  const auto base =
      reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr));
  const auto code = reinterpret_cast<std::uintptr_t>(&NoDrives);
  EXPECT_EQ(host.CodeOffset(code), static_cast<std::uint32_t>(code - base));
  EXPECT_LT(host.CodeOffset(code), 0x1000000u);
}

}  // namespace
}  // namespace qav
