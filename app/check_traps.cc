// SPDX-License-Identifier: MIT
#include "app/check_traps.h"

#include <string>

#include "app/trap_warnings.h"

namespace qav {

void AddTraps(CheckReport& report, Host& host, const LineTraps& traps,
              std::string_view name) {
  if (!HasTraps(traps)) return;
  const std::string path = DiskPathFor(host, name);
  for (const TrapWarning& warning :
       LineTrapWarnings(traps, path, host.UsersShell())) {
    report.Warn(warning.text);
    if (warning.kind != TrapKind::kMisalignedSizeColumn) continue;
    for (const std::string& row : MisalignedLineRows(traps)) {
      report.Detail(row);
    }
  }
}

}  // namespace qav
