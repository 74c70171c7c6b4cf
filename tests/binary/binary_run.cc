// SPDX-License-Identifier: MIT
#include "tests/binary/binary_run.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/builders.h"

namespace qav::binary {

ChildRequest ProgramRequest(const std::filesystem::path& folder,
                            std::vector<std::string> environment) {
  ChildRequest request({QAV40_PROGRAM}, folder);
  request.environment = std::move(environment);
  return request;
}

// Both entries are plain NAME=value strings, meant to be added to the environment of a child run.
// Nothing is set in the calling process.
std::vector<std::string> PreloadEnvironment(const std::string& library) {
  // Under the emulator the library is preloaded into the program it runs,
  // not into the emulator itself.
  const std::string preload =
      EmulatorWords().empty() ? "LD_PRELOAD=" : "QEMU_SET_ENV=LD_PRELOAD=";
  // A program built with AddressSanitizer accepts a library loaded first.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Options already in ASAN_OPTIONS stay in front and the new one is joined with a colon, so a
  // caller's settings are kept. When the variable is unset the value is just
  // ":verify_asan_link_order=0".
  return {preload + library,
          "ASAN_OPTIONS=" + std::string(asan == nullptr ? "" : asan) +
              ":verify_asan_link_order=0"};
}

std::vector<std::string> FaultEnvironment(const CallFault& fault,
                                          const std::string& log) {
  std::vector<std::string> environment = PreloadEnvironment(QAV_FAULT_SHIM);
  // An empty kind leaves out the kind, occurrence and error number together. The shim is still
  // preloaded, and path, swap and log are still passed on if given.
  if (!fault.kind.empty()) {
    environment.push_back("QAV_FAULT_KIND=" + fault.kind);
    // kEveryCall is 0, which is no valid occurrence because counting starts at 1, so it is sent as
    // the word "every"; an nth of 3 is sent as "3".
    environment.push_back("QAV_FAULT_AT=" + (fault.nth == kEveryCall
                                                 ? std::string("every")
                                                 : std::to_string(fault.nth)));
    environment.push_back("QAV_FAULT_ERRNO=" +
                          std::to_string(fault.error_number));
  }
  if (!fault.path.empty())
    environment.push_back("QAV_FAULT_PATH=" + fault.path);
  if (!fault.swap.empty()) {
    environment.push_back("QAV_FAULT_SWAP=" + fault.swap);
  }
  if (!log.empty()) environment.push_back("QAV_FAULT_LOG=" + log);
  return environment;
}

ChildRun RunWithFault(const std::filesystem::path& folder,
                      const CallFault& fault) {
  return RunChild(ProgramRequest(folder, FaultEnvironment(fault)));
}

void SetModified(const std::filesystem::path& path, std::time_t when) {
  // The first entry is the access time, the second the modification time. Zero nanoseconds make
  // the stored time a whole second.
  const timespec times[2] = {{when, 0}, {when, 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    throw std::runtime_error("cannot set the time of " + path.string());
  }
}

std::string HeaderName(int n) { return "DIR" + std::to_string(n) + ".HED"; }

void WriteRunFolder(const std::filesystem::path& examples,
                    const std::filesystem::path& folder, int count) {
  const std::vector<std::string> lines =
      LinesOf(ReadFileBytes(examples / "QAV.CFG"), "\r\n");
  // The first line holds the number of directories, and that many description lines follow it. It
  // must be at least 1 when count is, since the loops below take a remainder by it.
  const int example_count = std::stoi(lines.at(0));
  std::string config = std::to_string(count) + "\r\n";
  for (int n = 1; n <= count; ++n) {
    config += lines.at(static_cast<std::size_t>(1 + (n - 1) % example_count));
    config += "\r\n";
  }
  // The lines after the example's descriptions are carried over once, whatever count is.
  for (std::size_t i = 1 + static_cast<std::size_t>(example_count);
       i < lines.size(); ++i) {
    config += lines[i] + "\r\n";
  }
  WriteFileBytes(folder / "QAV.CFG", config);
  for (int n = 1; n <= count; ++n) {
    // This is the same cycle as for the descriptions, so each listing stays paired with its own:
    // of 3, DIR4 is a copy of DIR1.
    const std::string example =
        "DIR" + std::to_string(1 + (n - 1) % example_count);
    WriteFileBytes(folder / ("DIR" + std::to_string(n)),
                   ReadFileBytes(examples / example));
  }
}

// The header must have been written on the current local day; if midnight passes in between, the
// date is not found and this throws.
std::string EarlierDayHeader(const std::string& header) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char today[48];
  std::snprintf(today, sizeof today, "%02d-%02d-%04d", local.tm_mon + 1,
                local.tm_mday, local.tm_year + 1900);
  std::string earlier = header;
  const std::size_t at = earlier.find(today);
  if (at == std::string::npos) throw std::runtime_error("no date in header");
  // Ten is the length of MM-DD-YYYY, so the size and every later offset stay the same. Only the
  // first occurrence is replaced.
  earlier.replace(at, 10, "01-02-1993");
  return earlier;
}

}  // namespace qav::binary
