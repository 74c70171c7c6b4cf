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

// A raised failure: its number and the code address of the call that raised
// it (the return address into the caller of `RaiseFailure`).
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
// traps it. The call site recorded is the caller's.
[[noreturn]] void RaiseFailure(FailureNumber number);

// The module name, blank-filled to its eight-character field.
inline constexpr std::string_view kModuleNameField = "QAV40   ";

// The bytes of the report: the line end, the failure's text, " in module ",
// `kModuleNameField`, " at address ", the call site as SSSS:OOOO (the high
// and low 16 bits of `call_site` in uppercase hex), the line end.
std::string FailureReport(FailureNumber number, std::uint32_t call_site);

}  // namespace qav

#endif  // QAV_FAILURE_FAILURE_H_
