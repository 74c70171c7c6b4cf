// SPDX-License-Identifier: MIT
// qav40: writes a display header DIR<n>.HED for each directory listing
// DIR<n> configured in QAV.CFG in the current folder.
#include "app/arguments.h"
#include "app/program.h"
#include "platform/native_host.h"

int main(int argc, char** argv) {
  qav::OpenClosedStandardHandles();
  qav::NativeHost host;
  if (const auto answered = qav::AnswerLoneOption(host, argc, argv)) {
    return *answered;
  }
  return qav::RunProgram(host);
}
