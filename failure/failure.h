// Failures: the numbered failures a run can meet with the fixed text the
// user sees for each, the one way a failure is raised, and the report line a
// failure ends the run with. The number identifies a failure inside the
// program (and becomes the exit status); the report shows only the text.
#ifndef QAV_FAILURE_FAILURE_H_
#define QAV_FAILURE_FAILURE_H_

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

namespace qav {

// The line end of every line the program writes: in files, on the console
// and in the failure report.
inline constexpr std::string_view kLineEnd = "\r\n";

enum class FailureNumber : std::uint16_t {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kDeviceFault = 25,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

struct FailureTextRow {
  FailureNumber number;
  std::string_view text;
};

// Every failure with its text, in number order. Public for the tests, which
// check the table against the texts they spell out.
std::span<const FailureTextRow> FailureTextTable();

// The fixed text of `number`, byte for byte as the report shows it.
// REQUIRES: `number` is one of the enumerators above.
std::string_view FailureText(FailureNumber number);

// A raised failure: its number and the code address of the failing call in
// the program's own logic: the call of the service (a line file operation,
// a number text) that failed, else the call of `RaiseFailure` itself.
class Failure final : public std::exception {
 public:
  Failure(FailureNumber number, std::uintptr_t call_address)
      : number_(number), call_address_(call_address) {}

  FailureNumber number() const { return number_; }
  std::uintptr_t call_address() const { return call_address_; }
  const char* what() const noexcept override;

 private:
  FailureNumber number_;
  std::uintptr_t call_address_;
};

// Ends the run with failure `number`: throws a `Failure`, which only the
// program entry catches to write the report and end the run. Nothing else
// traps it. The call site recorded is that of the outermost `ServiceCall`
// under way, else the caller's.
[[noreturn]] void RaiseFailure(FailureNumber number);

// The service call under way: one byte into the call instruction of the
// program's logic that entered it, or 0. One thread runs the program.
inline std::uintptr_t service_call_site = 0;

// Marks a service function: a failure raised anywhere inside it, in the
// services or the host below, is reported at the call that entered it. Made
// first thing in a service function kept out of line, from that function's
// own return address:
//   const ServiceCall call(__builtin_return_address(0));
// Only the outermost mark counts.
class ServiceCall final {
 public:
  explicit ServiceCall(void* return_address) {
    if (service_call_site != 0) return;
    outermost_ = true;
    // One byte back lands inside the call instruction, the line a reader
    // wants.
    service_call_site = reinterpret_cast<std::uintptr_t>(
                            __builtin_extract_return_addr(return_address)) -
                        1;
  }
  ~ServiceCall() {
    if (outermost_) service_call_site = 0;
  }
  ServiceCall(const ServiceCall&) = delete;
  ServiceCall& operator=(const ServiceCall&) = delete;

 private:
  bool outermost_ = false;
};

// Lifts the service call under way while a service calls back into the
// program's logic (a visitor), whose own calls are then reported as theirs.
class LogicCallback final {
 public:
  LogicCallback() : saved_(service_call_site) { service_call_site = 0; }
  ~LogicCallback() { service_call_site = saved_; }
  LogicCallback(const LogicCallback&) = delete;
  LogicCallback& operator=(const LogicCallback&) = delete;

 private:
  std::uintptr_t saved_;
};

// The module name, blank-filled to its eight-character field.
inline constexpr std::string_view kModuleNameField = "QAV40   ";

// The bytes of the report: the line end, the failure's text, " in module ",
// `kModuleNameField`, " at address ", the call site as SSSS:OOOO (the high
// and low 16 bits of `call_site` in uppercase hex), the line end.
std::string FailureReport(FailureNumber number, std::uint32_t call_site);

}  // namespace qav

#endif  // QAV_FAILURE_FAILURE_H_
