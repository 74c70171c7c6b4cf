#include "failure/failure.h"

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

void AppendHex4(std::uint32_t value, std::string& out) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) {
    out += kDigits[(value >> shift) & 0xF];
  }
}

}  // namespace

std::span<const FailureTextRow> FailureTextTable() { return kFailureTexts; }

std::string_view FailureText(FailureNumber number) {
  for (const FailureTextRow& row : kFailureTexts) {
    if (row.number == number) return row.text;
  }
  return "Unprintable error";
}

const char* Failure::what() const noexcept {
  return FailureText(number_).data();
}

// Kept out of line so that the return address names the caller's call.
[[gnu::noinline]] void RaiseFailure(FailureNumber number) {
  if (service_call_site != 0) throw Failure(number, service_call_site);
  const auto* return_address =
      __builtin_extract_return_addr(__builtin_return_address(0));
  // One byte back lands inside the call instruction, the line a reader wants.
  throw Failure(number, reinterpret_cast<std::uintptr_t>(return_address) - 1);
}

std::string FailureReport(FailureNumber number, std::uint32_t call_site) {
  std::string report(kLineEnd);
  report += FailureText(number);
  report += " in module ";
  report += kModuleNameField;
  report += " at address ";
  AppendHex4(call_site >> 16, report);
  report += ':';
  AppendHex4(call_site & 0xFFFF, report);
  report += kLineEnd;
  return report;
}

}  // namespace qav
