// SPDX-License-Identifier: MIT
// What a failure ends the run with: the report line on standard output
// and the diagnostic line on standard error.
#ifndef QAV_FAILURE_FAILURE_REPORT_H_
#define QAV_FAILURE_FAILURE_REPORT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "failure/failure.h"

namespace qav {

// The module name, blank-filled to its eight-character field.
inline constexpr std::string_view kModuleNameField = "QAV40   ";

// The bytes of the report: the line end, the failure's text, " in module ",
// `kModuleNameField`, " at address ", the call site as SSSS:OOOO (the high
// and low 16 bits of `call_site` in uppercase hex), the line end.
std::string FailureReport(FailureNumber number, std::uint32_t call_site);

// The diagnostic line that goes to standard error before the report, with
// its LF line end: "qav40: WHAT: REASON". WHAT is the file name followed by
// " line N" for a failure of a line's content, else the role and the file
// name ("listing lists/DIR2"), or nothing (then "qav40: REASON"); REASON is
// the context's reason, else the failure's text. Every byte that is not
// printable ASCII is shown as \xHH, so the line holds no control byte but
// its end.
std::string FailureDiagnostic(const Failure& failure);

// `FailureDiagnostic` without its line end, for a line that goes on or
// that is ended as the host ends a line.
std::string FailureDiagnosticText(const Failure& failure);

// `text` as a diagnostic shows it: printable ASCII as it is, every other
// byte as \xHH.
std::string ShownSafely(std::string_view text);

}  // namespace qav

#endif  // QAV_FAILURE_FAILURE_REPORT_H_
