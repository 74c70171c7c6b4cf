// The report line a failure ends the run with: its text, the module name
// field and the address of the failing call.
#ifndef QAV_FAILURE_FAILURE_REPORT_H_
#define QAV_FAILURE_FAILURE_REPORT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "failure/failure_number.h"

namespace qav {

// The module name, blank-filled to its eight-character field.
inline constexpr std::string_view kModuleNameField = "QAV40   ";

// The bytes of the report: CR LF, the failure's text, " in module ",
// `kModuleNameField`, " at address ", the call site as SSSS:OOOO (the high
// and low 16 bits of `call_site` in uppercase hex), CR LF.
std::string FailureReport(FailureNumber number, std::uint32_t call_site);

}  // namespace qav

#endif  // QAV_FAILURE_FAILURE_REPORT_H_
