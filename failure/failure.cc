// SPDX-License-Identifier: MIT
#include "failure/failure.h"

#include <array>
#include <cstdint>
#include <utility>

#include "failure/failure_scope.h"
#include "failure/service_call.h"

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

const char* Failure::what() const noexcept {
  return FailureText(number_).data();
}

// Throws failure `number` raised from `return_address`, with what the
// scopes under way add to `context`.
[[noreturn]] void Throw(FailureNumber number, void* return_address,
                        FailureContext context) {
  FailureScope::AddAll(number, context);
  const std::uintptr_t site =
      service_call_site != 0 ? service_call_site : CallSiteOf(return_address);
  throw Failure(number, site, std::move(context));
}

// Each kept out of line so that the return address names the caller's call.
[[gnu::noinline]] void RaiseFailure(FailureNumber number) {
  Throw(number, __builtin_return_address(0), {});
}

[[gnu::noinline]] void RaiseFailure(FailureNumber number,
                                    std::string_view reason) {
  FailureContext context;
  context.reason = reason;
  Throw(number, __builtin_return_address(0), std::move(context));
}

[[gnu::noinline]] void RaiseFailure(FailureNumber number, HostError error) {
  FailureContext context;
  context.error_number = error.error_number;
  context.reason = error.text;
  Throw(number, __builtin_return_address(0), std::move(context));
}

}  // namespace qav
