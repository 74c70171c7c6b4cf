// SPDX-License-Identifier: MIT
// Failures: the numbered failures a run can meet with the fixed text the
// user sees for each, and the one way a failure is raised. The number
// identifies a failure inside the program (and becomes the exit status); the
// report shows only the text. What a failure concerns is added by the scopes
// under way (failure_scope.h), the call site it is reported at comes from
// the service call under way (service_call.h), and the report and
// diagnostic line it ends the run with are failure_report.h's.
#ifndef QAV_FAILURE_FAILURE_H_
#define QAV_FAILURE_FAILURE_H_

#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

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

// What a failure concerns, for its diagnostic line: the file, the line of
// it whose content failed, and why. Any part may be missing.
struct FailureContext {
  std::string role;       // "listing", "header"; empty for the configuration
  std::string file_name;  // as the program formed it
  std::int64_t line = 0;  // from 1; 0 when no line's content failed
  int error_number = 0;   // the host's error number behind it, or 0
  std::string reason;     // the host's text for that error, or a sentence
};

// A refusal of the host: its error number and the host's text for it.
struct HostError {
  int error_number = 0;
  std::string_view text;
};

// A raised failure: its number, the code address of the failing call in
// the program's own logic (the call of the service, a line file operation
// or a number text, that failed, else the call of `RaiseFailure` itself),
// and what it concerns.
class Failure final : public std::exception {
 public:
  Failure(FailureNumber number, std::uintptr_t call_address,
          FailureContext context = {})
      : number_(number),
        call_address_(call_address),
        context_(std::move(context)) {}

  FailureNumber number() const { return number_; }
  std::uintptr_t call_address() const { return call_address_; }
  const FailureContext& context() const { return context_; }
  const char* what() const noexcept override;

 private:
  FailureNumber number_;
  std::uintptr_t call_address_;
  FailureContext context_;
};

// Ends the run with failure `number`: throws a `Failure`, which only the
// program entry catches to write the report and end the run. Nothing else
// traps it. The call site recorded is that of the outermost `ServiceCall`
// under way, else the caller's. The failure's context is what the
// `FailureScope`s under way add to it.
[[noreturn]] void RaiseFailure(FailureNumber number);

// `RaiseFailure` with the reason of the failure, a sentence.
[[noreturn]] void RaiseFailure(FailureNumber number, std::string_view reason);

// `RaiseFailure` of a failure that the host's refusal `error` caused.
[[noreturn]] void RaiseFailure(FailureNumber number, HostError error);

// Runs `body` and gives the failure it raised, or nothing when it ended.
// Running out of memory anywhere in it (std::bad_alloc, which any room
// asked for may throw) is the failure "Out of memory". Only the program's
// entries, which end a run or go on past a failure, call it.
template <typename Body>
std::optional<Failure> FailureRaisedBy(Body&& body) {
  try {
    body();
    return std::nullopt;
  } catch (const Failure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return Failure(FailureNumber::kOutOfMemory, 0);
  }
}

}  // namespace qav

#endif  // QAV_FAILURE_FAILURE_H_
