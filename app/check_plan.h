// SPDX-License-Identifier: MIT
// The dry run's plan of one header a run would rewrite: the file as it is,
// read once, against the lines a run would write, said field by field.
#ifndef QAV_APP_CHECK_PLAN_H_
#define QAV_APP_CHECK_PLAN_H_

#include <string>

#include "app/check_report.h"
#include "header/header_compose.h"
#include "platform/host.h"

namespace qav {

// Reads the existing header `header` (one read of at most one byte more
// than a header holds) and adds to `report`, after `heading` (the line
// that names the header), what a run would change in it: "unchanged",
// "only the date", each field that differs, or that it would be replaced
// whole. Gives the kind of change; a file that cannot be read is said to
// be rewritten, its reason given.
HeaderPlan AddHeaderPlan(CheckReport& report, Host& host,
                         const std::string& heading, const std::string& header,
                         const HeaderLines& lines);

}  // namespace qav

#endif  // QAV_APP_CHECK_PLAN_H_
