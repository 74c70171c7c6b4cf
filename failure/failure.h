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

// A part of the program that knows something of the failures raised while
// it runs: which file, which line, why. Made on the stack; while it lives,
// a failure being raised is handed to `AddTo` of every scope under way,
// the innermost first, and each adds what is still missing. One thread
// runs the program.
class FailureScope {
 public:
  FailureScope(const FailureScope&) = delete;
  FailureScope& operator=(const FailureScope&) = delete;

  // Adds what this scope knows to `context`, of failure `number`.
  virtual void AddTo(FailureNumber number, FailureContext& context) const = 0;

  // Hands `context` to every scope under way, the innermost first.
  static void AddAll(FailureNumber number, FailureContext& context);

 protected:
  FailureScope() : outer_(innermost_) { innermost_ = this; }
  virtual ~FailureScope() { innermost_ = outer_; }

 private:
  const FailureScope* outer_;
  static inline const FailureScope* innermost_ = nullptr;
};

// A scope whose `AddTo` is `add(number, context)`, for a lambda.
template <typename Add>
class FailureScopeOf final : public FailureScope {
 public:
  explicit FailureScopeOf(Add add) : add_(std::move(add)) {}
  void AddTo(FailureNumber number, FailureContext& context) const override {
    add_(number, context);
  }

 private:
  Add add_;
};

// The file that the program's logic is using, in its role: a failure raised
// meanwhile concerns that file unless an inner scope named another.
// `role` and `name` must outlive the scope.
class FileInUse final : public FailureScope {
 public:
  FileInUse(std::string_view role, std::string_view name)
      : role_(role), name_(name) {}
  void AddTo(FailureNumber number, FailureContext& context) const override;

 private:
  std::string_view role_;
  std::string_view name_;
};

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

// The diagnostic line that goes to standard error before the report, with
// its LF line end: "qav40: WHAT: REASON". WHAT is the file name followed by
// " line N" for a failure of a line's content, else the role and the file
// name ("listing lists/DIR2"), or nothing (then "qav40: REASON"); REASON is
// the context's reason, else the failure's text. Every byte that is not
// printable ASCII is shown as \xHH, so the line holds no control byte but
// its end.
std::string FailureDiagnostic(const Failure& failure);

// `text` as a diagnostic shows it: printable ASCII as it is, every other
// byte as \xHH.
std::string ShownSafely(std::string_view text);

}  // namespace qav

#endif  // QAV_FAILURE_FAILURE_H_
