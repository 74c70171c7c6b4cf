// SPDX-License-Identifier: MIT
// The Windows host's opens, reads and stores (platform/win32_files.cc):
// sharing with other programs, the refusals and their failures, a named
// pipe, and a folder swapped since its listing was read.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "failure/failure.h"
#include "tests/platform/win32_host_fixture.h"
#include "tests/support/failures.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/watchdog.h"

namespace qav {
namespace {

class Win32FilesTest : public Win32HostTest {};

TEST_F(Win32FilesTest, AHeaderHeldWithNoSharingIsRefusedAtTheOpen) {
  dir_.Write("DIR1.HED", kOld);
  HeldOpen reader(dir_.path() / "DIR1.HED", 0);
  ASSERT_TRUE(reader.held());
  EXPECT_FAILURE(host_.OpenForWriting(Name("DIR1.HED")),
                 FailureNumber::kPermissionDenied);
  EXPECT_FAILURE(host_.OpenForReading(Name("DIR1.HED")),
                 FailureNumber::kPermissionDenied);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"DIR1.HED"}));
}

TEST_F(Win32FilesTest, RefusalsMapToTheirFailures) {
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

// A listing that is a named pipe ends when its writer goes.
TEST_F(Win32FilesTest, APipeIsReadToWhereItsWriterCloses) {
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

}  // namespace
}  // namespace qav
