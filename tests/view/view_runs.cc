// SPDX-License-Identifier: MIT
#include "tests/view/view_runs.h"

#include <vector>

#include "tests/support/child_run.h"

namespace qav {
namespace {

// `word` quoted for the shell.
std::string ShellWord(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

}  // namespace

ViewRun RunCommand(const ScratchDir& dir, const std::string& command) {
  ChildRequest request({"/bin/sh", "-c", "{ " + command + " ; }"}, dir.path());
  request.built_program = false;
  const ChildRun run = RunChild(request);
  return {run.exit_status, run.output, run.errors};
}

std::string BuiltProgramWords(const std::string& program) {
  std::string words;
  for (const std::string& word : EmulatorWords())
    words += ShellWord(word) + " ";
  return words + ShellWord(program) + " ";
}

ViewRun RunViewer(const ScratchDir& dir, const std::string& arguments) {
  return RunCommand(dir, BuiltProgramWords(QAV_VIEW_PROGRAM) + arguments);
}

std::string MakeNameTraps(const ScratchDir& dir) {
  std::filesystem::create_directory(dir.path() / "a");
  std::filesystem::create_directory(dir.path() / "drive");
  return "QAV40_DRIVE_C='" + dir.path().string() + "/drive' ";
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

const char* AddressSpaceLimitsUnsound() {
  if (kAddressSanitizer) return "the sanitizer needs the memory";
  if (!EmulatorWords().empty()) {
    return "under the emulator the address space limit holds the emulator's "
           "own memory too";
  }
  return nullptr;
}

std::string AddressSpaceLimit(int kilobytes) {
  return "ulimit -v " + std::to_string(kilobytes) + "; ";
}

bool ToolExists(const std::string& tool) {
  ChildRequest request({"/bin/sh", "-c", "command -v " + ShellWord(tool)});
  request.built_program = false;
  return RunChild(request).exit_status == 0;
}

}  // namespace qav
