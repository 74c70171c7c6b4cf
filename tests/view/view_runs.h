// SPDX-License-Identifier: MIT
// Running the built viewer from a test: in a folder, with its output and
// errors caught in files.
#ifndef QAV_TESTS_VIEW_VIEW_RUNS_H_
#define QAV_TESTS_VIEW_VIEW_RUNS_H_

#include <string>

#include "tests/support/scratch_dir.h"

namespace qav {

struct ViewRun {
  int exit_status = -1;
  std::string output;
  std::string errors;
};

// Runs the shell command `command` in `dir`, standard output and error
// caught.
ViewRun RunCommand(const ScratchDir& dir, const std::string& command);

// The shell words that start `program`, one of this build's, through the
// emulator the build names (a cross build's), each quoted, with a space
// after them.
std::string BuiltProgramWords(const std::string& program);

// Runs the viewer in `dir` with `arguments`, a shell word list.
ViewRun RunViewer(const ScratchDir& dir, const std::string& arguments);

// Makes the folders "a" and "drive" in `dir`, where "a\\NAME" and
// "c:NAME" would lead if names followed the configuration's rules, and
// gives the shell words that map drive C to "drive", to go before a
// command.
std::string MakeNameTraps(const ScratchDir& dir);

// Why an address space limit says nothing of the viewer's own memory in
// this build, or nothing when it does: under the sanitizer, which needs the
// memory, and under the emulator, whose own mappings the limit binds too
// and which vary from run to run.
const char* AddressSpaceLimitsUnsound();

// The shell words that limit the address space of what follows to
// `kilobytes`.
std::string AddressSpaceLimit(int kilobytes);

// Whether `tool` is on the search path.
bool ToolExists(const std::string& tool);

}  // namespace qav

#endif  // QAV_TESTS_VIEW_VIEW_RUNS_H_
