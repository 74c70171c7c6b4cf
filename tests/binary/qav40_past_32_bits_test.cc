// SPDX-License-Identifier: MIT
// The built qav40 past the 32-bit numbers of a host: a listing of more
// than 4 GiB read to its end, and the clock past January 2038. On a 32-bit
// host (armhf) they hold only with 64-bit file offsets and times.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/binary/binary_run.h"
#include "tests/support/builders.h"
#include "tests/support/child_run.h"
#include "tests/support/scratch_dir.h"
#include "textio/text_limits.h"

namespace qav {
namespace {

using binary::ProgramRequest;

std::string OneDirectoryConfig() {
  return ConfigFileText("1", {"Utilities"}, "");
}

// The text that follows `label` and its colour code in a header, without
// the blanks around it.
std::string FieldText(const std::string& header, const std::string& label) {
  const std::size_t at = header.find(label + " @X");
  if (at == std::string::npos) return "(no " + label + ")";
  const std::size_t begin =
      header.find_first_not_of(' ', at + label.size() + 5);
  const std::size_t end =
      header.find_last_not_of(' ', header.find("@X", begin) - 1);
  return header.substr(begin, end + 1 - begin);
}

// Writes `bytes` at `offset` of the open file `fd`.
void WriteAt(int fd, const std::string& bytes, std::uint64_t offset) {
  if (::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) !=
      static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot write the large listing");
  }
}

// A listing of `periods` periods of 32 KiB, more than 4 GiB in all, that
// takes an eighth of that on disk: each period is one block of lines and a
// hole, which reads as NUL bytes inside a line that begins with a blank
// (so, not an entry line, its NUL bytes dropped). Every line holds less
// than the text room of bytes, NUL bytes included, and the periods of each
// read block end in short lines, so the scan steps over the holes as it
// does over any plain lines. The first period of each read block holds an
// entry line of 1000 bytes; one of 7 bytes ends the listing.
struct LargeListing {
  static constexpr std::uint64_t kPeriod = 32 * 1024;
  static constexpr std::uint64_t kPeriodsPerRead = kReadBlockSize / kPeriod;
  static constexpr std::uint64_t kBlock = 4096;

  static void Write(const std::filesystem::path& path, std::uint64_t periods) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot make " + path.string());
    std::string tail = "\r";
    for (int i = 0; i < 16; ++i) tail += " more about it\r";
    for (std::uint64_t p = 0; p < periods; ++p) {
      const std::uint64_t at = p * kPeriod;
      const bool first = p % kPeriodsPerRead == 0;
      // A period after a read block's short lines begins a line itself.
      WriteAt(fd, (first ? "" : "\r") + (first ? Entry(p) : "") + " ", at);
      WriteAt(fd, "\r ", at + kBlock - 2);
      if (p % kPeriodsPerRead == kPeriodsPerRead - 1) {
        WriteAt(fd, tail, at + kPeriod - tail.size());
      }
    }
    WriteAt(fd, "LAST.ZIP            7  01-01-93\r\n", periods * kPeriod);
    ::close(fd);
  }

  static std::string Entry(std::uint64_t p) {
    std::string name = "F" + std::to_string(1'000'000 + p / kPeriodsPerRead);
    return name + ".ZIP     1000  01-01-93\r";
  }
};

// The listing is read to its end, past 2 GiB and 4 GiB: every entry line
// counted and added, the last one past 4 GiB included.
TEST(PastThirtyTwoBitsTest, AListingOverFourGiBIsReadToItsEnd) {
  ScratchDir dir;
  dir.Write("QAV.CFG", OneDirectoryConfig());
  // 4 GiB and 32 MiB.
  const std::uint64_t periods =
      (std::uint64_t{4} << 30 | 32 << 20) / LargeListing::kPeriod;
  LargeListing::Write(dir.path() / "DIR1", periods);
  ASSERT_GT(std::filesystem::file_size(dir.path() / "DIR1"),
            std::uint64_t{4} << 30);
  ChildRequest request = ProgramRequest(dir.path());
  request.time_limit_ms = 280'000;
  const ChildRun run = RunChild(request);
  std::filesystem::remove(dir.path() / "DIR1");
  ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
  const std::uint64_t entries = periods / LargeListing::kPeriodsPerRead;
  const std::string header = dir.Read("DIR1.HED");
  EXPECT_EQ(FieldText(header, "Files"), std::to_string(entries + 1));
  EXPECT_EQ(FieldText(header, "Bytes"), std::to_string(entries * 1000 + 7));
  EXPECT_EQ(run.errors, "");
}

// The header's date is the machine's, past the last second of a 32-bit
// time (2038-01-19 03:14:07 UTC) and of an unsigned one (2106-02-07
// 06:28:15 UTC): the clock set for the program by a preloaded library.
TEST(PastThirtyTwoBitsTest, TheDatePastJanuary2038IsWritten) {
  struct Case {
    std::int64_t seconds;
    const char* date;
  };
  const Case cases[] = {
      {2'147'483'647, "01-19-2038"},  // the last second of 32 bits
      {2'147'483'648, "01-19-2038"},  // the first past it
      {2'147'558'400, "01-20-2038"},  // the next day, 00:00
      {2'524'651'200, "01-01-2050"},
      {4'294'967'296, "02-07-2106"},  // past an unsigned 32-bit time
      {4'102'444'799, "12-31-2099"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    ScratchDir dir;
    dir.Write("QAV.CFG", OneDirectoryConfig());
    dir.Write("DIR1", "NOTES.TXT        987  01-03-93  Notes\r\n");
    std::vector<std::string> environment =
        binary::PreloadEnvironment(QAV_CLOCK_SHIM);
    environment.push_back("TZ=UTC0");
    environment.push_back("QAV_CLOCK_SECONDS=" + std::to_string(c.seconds));
    const ChildRun run = RunChild(ProgramRequest(dir.path(), environment));
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    EXPECT_EQ(FieldText(dir.Read("DIR1.HED"), "Updated"), c.date);
  }
}

}  // namespace
}  // namespace qav
