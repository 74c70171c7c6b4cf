#include "failure/failure_number.h"

#include <array>

namespace qav {
namespace {

using enum FailureNumber;

// clang-format off
constexpr std::array<FailureTextRow, 20> kFailureTexts = {{
    // number                 text
    {kIllegalFunctionCall,   "Illegal function call"},
    {kOverflow,              "Overflow"},
    {kOutOfMemory,           "Out of memory"},
    {kSubscriptOutOfRange,   "Subscript out of range"},
    {kTypeMismatch,          "Type mismatch"},
    {kOutOfStringSpace,      "Out of string space"},
    {kDeviceFault,           "Device fault"},
    {kBadFileNameOrNumber,   "Bad file name or number"},
    {kFileNotFound,          "File not found"},
    {kDeviceIoError,         "Device I/O error"},
    {kDiskFull,              "Disk full"},
    {kInputPastEndOfFile,    "Input past end of file"},
    {kBadFileName,           "Bad file name"},
    {kTooManyFiles,          "Too many files"},
    {kDeviceUnavailable,     "Device unavailable"},
    {kPermissionDenied,      "Permission denied"},
    {kDiskNotReady,          "Disk not ready"},
    {kDiskMediaError,        "Disk-media error"},
    {kPathFileAccessError,   "Path/File access error"},
    {kPathNotFound,          "Path not found"},
}};
// clang-format on

}  // namespace

std::span<const FailureTextRow> FailureTextTable() { return kFailureTexts; }

std::string_view FailureText(FailureNumber number) {
  for (const FailureTextRow& row : kFailureTexts) {
    if (row.number == number) return row.text;
  }
  return "Unprintable error";
}

}  // namespace qav
