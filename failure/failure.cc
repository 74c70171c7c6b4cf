#include "failure/failure.h"

#include <array>
#include <charconv>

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

// Throws failure `number` raised from `return_address`, with what the
// scopes under way add to `context`.
[[noreturn]] void Throw(FailureNumber number, void* return_address,
                        FailureContext context) {
  FailureScope::AddAll(number, context);
  if (service_call_site != 0) {
    throw Failure(number, service_call_site, std::move(context));
  }
  // One byte back lands inside the call instruction, the line a reader wants.
  throw Failure(number,
                reinterpret_cast<std::uintptr_t>(
                    __builtin_extract_return_addr(return_address)) -
                    1,
                std::move(context));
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

void FailureScope::AddAll(FailureNumber number, FailureContext& context) {
  for (const FailureScope* scope = innermost_; scope != nullptr;
       scope = scope->outer_) {
    scope->AddTo(number, context);
  }
}

void FileInUse::AddTo(FailureNumber /*number*/, FailureContext& context) const {
  if (!context.file_name.empty() && context.file_name != name_) return;
  context.file_name = name_;
  if (context.role.empty()) context.role = role_;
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

std::string ShownSafely(std::string_view text) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kDigits[byte >> 4];
      shown += kDigits[byte & 0xF];
    }
  }
  return shown;
}

std::string FailureDiagnostic(const Failure& failure) {
  const FailureContext& context = failure.context();
  std::string line = "qav40: ";
  if (!context.file_name.empty()) {
    if (context.line > 0) {
      char digits[24];
      const auto end =
          std::to_chars(digits, digits + sizeof digits, context.line).ptr;
      line += context.file_name + " line " + std::string(digits, end);
    } else if (context.role.empty()) {
      line += context.file_name;
    } else {
      line += context.role + " " + context.file_name;
    }
    line += ": ";
  }
  line += context.reason.empty() ? std::string(FailureText(failure.number()))
                                 : context.reason;
  return ShownSafely(line) + "\n";
}

}  // namespace qav
