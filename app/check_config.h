// SPDX-License-Identifier: MIT
// The dry run's account of QAV.CFG: each line with its number, its role in
// a configuration of the count line 1 gives and its text as a run uses it,
// warned of where the header will not show it as written, and where the
// path prefix lies on this host.
#ifndef QAV_APP_CHECK_CONFIG_H_
#define QAV_APP_CHECK_CONFIG_H_

#include <string>

#include "app/check_report.h"
#include "header/config_file.h"
#include "platform/host.h"

namespace qav {

// Reports the lines of `read` up to the last that a configuration of their
// count uses, or to the last read when there are more, and the traps of
// the file; gives the configuration a run derives from them. Raises what a
// run raises deriving it.
HeaderConfig AddConfiguration(CheckReport& report, Host& host,
                              const ConfigFileRead& read);

// Reports where path prefix `prefix` lies on `host`, and warns of a prefix
// that does not end a folder's name where a folder of its name exists.
// Raises what looking it up raises.
void AddPathPrefix(CheckReport& report, Host& host, const std::string& prefix);

}  // namespace qav

#endif  // QAV_APP_CHECK_CONFIG_H_
