// SPDX-License-Identifier: MIT
// The dry run's report of the traps of a file (input_traps.h): each trap's
// warning under the file, in the words a run warns with (trap_warnings.h),
// and the misaligned entry lines named one by one below theirs.
#ifndef QAV_APP_CHECK_TRAPS_H_
#define QAV_APP_CHECK_TRAPS_H_

#include <string_view>

#include "app/check_report.h"
#include "app/input_traps.h"
#include "platform/host.h"

namespace qav {

// Warns in `report` of each trap of `traps`, those of the file `name`, and
// names its misaligned entry lines one by one below their warning.
void AddTraps(CheckReport& report, Host& host, const LineTraps& traps,
              std::string_view name);

}  // namespace qav

#endif  // QAV_APP_CHECK_TRAPS_H_
