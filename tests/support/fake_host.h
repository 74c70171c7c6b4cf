// SPDX-License-Identifier: MIT
// An in-memory host for tests: files are byte strings by name, standard
// output is captured, the date is fixed, and every open is recorded so that
// a test can tell which files a run touched. Reads can be cut into small
// blocks to exercise the reader at every block boundary.
#ifndef QAV_TESTS_SUPPORT_FAKE_HOST_H_
#define QAV_TESTS_SUPPORT_FAKE_HOST_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/host.h"

namespace qav {

class FakeHost final : public Host {
 public:
  // Files by exact name; a test fills and inspects them directly.
  std::map<std::string, std::string> files;
  // Names in the order they were opened, prefixed "read " or "write ".
  std::vector<std::string> opened;
  // Names that are folders, and files that may not be written.
  std::set<std::string> folders;
  std::set<std::string> read_only;
  std::string standard_output;
  int standard_output_writes = 0;
  std::string standard_error;
  // Both standard streams in the order they were written.
  std::string both_streams;
  int terminal_clears = 0;
  int keys_waited = 0;
  bool stdin_redirected = true;
  bool stdout_redirected = true;
  bool utf8 = true;
  TerminalColourRange colour_range = TerminalColourRange::kTrueColour;
  CalendarDate today = {1993, 1, 2};
  // When not 0, the host error number with which StoreStandardOutput
  // refuses every write, as a full disk or a closed pipe would.
  int standard_output_refusal = 0;
  // The host path `DiskPathOf` gives for a name, where it is not the name.
  std::map<std::string, std::string> disk_paths;
  CommandShell shell = CommandShell::kPosix;
  bool names_are_bytes = true;
  // The most bytes one ReadBlock gives.
  std::size_t read_block_limit = static_cast<std::size_t>(-1);

  HostFile OpenForReading(std::string_view name) override;
  HostFile OpenForWriting(std::string_view name) override;
  std::size_t ReadBlock(HostFile file, char* buffer, std::size_t size) override;
  std::size_t ReadBlockAt(HostFile file, std::uint64_t offset, char* buffer,
                          std::size_t size) noexcept override;
  void CutToZeroLength(HostFile file) override;
  void StoreBlock(HostFile file, const char* data, std::size_t size) override;
  void Close(HostFile file) override;
  void Release(HostFile file) noexcept override;
  // Every prefix names an existing folder of that name, but for one that
  // ends in a slash: its folder exists when `folders` holds its name.
  PrefixPlace InspectPrefix(std::string_view prefix) override;
  WritingPlace InspectWriting(std::string_view name) override;
  std::string DiskPathOf(std::string_view name) override;
  CommandShell UsersShell() const override { return shell; }
  bool NamesAreBytes() const override { return names_are_bytes; }
  bool IsRedirected(StandardHandle handle) override;
  bool TerminalTakesUtf8() override { return utf8; }
  TerminalColourRange PrepareColourTerminal() override { return colour_range; }
  void WriteStandardOutput(std::string_view bytes) override;
  void StoreStandardOutput(std::string_view bytes) override;
  void WriteStandardError(std::string_view bytes) override;
  void ClearTerminal() override { ++terminal_clears; }
  void WaitForKey(std::string_view after_key) override {
    ++keys_waited;
    WriteStandardOutput(after_key);
  }
  CalendarDate Today() override { return today; }
  std::uint32_t CodeOffset(std::uintptr_t) override { return 0x12345678; }

  // Files open now.
  std::size_t OpenCount() const { return handles_.size(); }

 private:
  struct Handle {
    std::string name;
    std::size_t position = 0;
  };
  Handle& Find(HostFile file);

  std::map<HostFile, Handle> handles_;
  HostFile next_handle_ = 100;
};

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_FAKE_HOST_H_
