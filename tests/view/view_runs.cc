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

ViewRun RunViewer(const ScratchDir& dir, const std::string& arguments) {
  std::string command;
  for (const std::string& word : EmulatorWords()) {
    command += ShellWord(word) + " ";
  }
  return RunCommand(dir,
                    command + ShellWord(QAV_VIEW_PROGRAM) + " " + arguments);
}

std::string MakeNameTraps(const ScratchDir& dir) {
  std::filesystem::create_directory(dir.path() / "a");
  std::filesystem::create_directory(dir.path() / "drive");
  return "QAV40_DRIVE_C='" + dir.path().string() + "/drive' ";
}

bool ToolExists(const std::string& tool) {
  ChildRequest request({"/bin/sh", "-c", "command -v " + ShellWord(tool)});
  request.built_program = false;
  return RunChild(request).exit_status == 0;
}

}  // namespace qav
