// qav40: writes a display header DIR<n>.HED for each directory listing
// DIR<n> configured in QAV.CFG in the current folder.
#include "app/program.h"
#include "platform/posix_host.h"

int main() {
  qav::OpenClosedStandardHandles();
  qav::PosixHost host;
  return qav::RunProgram(host);
}
