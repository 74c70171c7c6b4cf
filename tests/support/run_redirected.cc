// SPDX-License-Identifier: MIT
// Running the built program redirected, on every host: through the host's
// one way to run a child (posix_child_run.cc, or win32_child_run.cc).
#include <string>

#include "tests/support/run_program.h"

namespace qav {

ChildRun RunRedirected(const std::string& program,
                       const std::filesystem::path& folder,
                       const ProgramArguments& arguments) {
  ChildRequest request({program}, folder);
  request.command.insert(request.command.end(), arguments.begin(),
                         arguments.end());
  return RunChild(request);
}

ChildRun RunWithHandleClosed(const std::string& program,
                             const std::filesystem::path& folder, int closed) {
  ChildRequest request({program}, folder);
  request.closed_handle = closed;
  return RunChild(request);
}

}  // namespace qav
