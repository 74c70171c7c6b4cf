#include "tests/view/view_runs.h"

#include <sys/wait.h>

#include <cstdlib>

namespace qav {

ViewRun RunCommand(const ScratchDir& dir, const std::string& command) {
  const std::string line = "cd '" + dir.path().string() + "' && { " + command +
                           " ; } >.view-out 2>.view-err";
  const int status = std::system(line.c_str());
  ViewRun run;
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = dir.Read(".view-out");
  run.errors = dir.Read(".view-err");
  std::filesystem::remove(dir.path() / ".view-out");
  std::filesystem::remove(dir.path() / ".view-err");
  return run;
}

ViewRun RunViewer(const ScratchDir& dir, const std::string& arguments) {
  return RunCommand(dir, "'" QAV_VIEW_PROGRAM "' " + arguments);
}

std::string MakeNameTraps(const ScratchDir& dir) {
  std::filesystem::create_directory(dir.path() / "a");
  std::filesystem::create_directory(dir.path() / "drive");
  return "QAV40_DRIVE_C='" + dir.path().string() + "/drive' ";
}

bool ToolExists(const std::string& tool) {
  const std::string line = "command -v '" + tool + "' >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

}  // namespace qav
