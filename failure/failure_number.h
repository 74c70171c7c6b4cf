// The numbered failures a run can meet, and the fixed text the user sees for
// each. The number identifies a failure inside the program (and becomes the
// exit status); the report shows only the text.
#ifndef QAV_FAILURE_FAILURE_NUMBER_H_
#define QAV_FAILURE_FAILURE_NUMBER_H_

#include <cstdint>
#include <span>
#include <string_view>

namespace qav {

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

// Every failure with its text, in number order.
std::span<const FailureTextRow> FailureTextTable();

// The fixed text of `number`, byte for byte as the report shows it.
// REQUIRES: `number` is one of the enumerators above.
std::string_view FailureText(FailureNumber number);

}  // namespace qav

#endif  // QAV_FAILURE_FAILURE_NUMBER_H_
