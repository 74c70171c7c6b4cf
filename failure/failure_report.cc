// SPDX-License-Identifier: MIT
#include "failure/failure_report.h"

#include <charconv>

namespace qav {
namespace {

void AppendHex4(std::uint32_t value, std::string& out) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) {
    out += kDigits[(value >> shift) & 0xF];
  }
}

}  // namespace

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

std::string FailureDiagnosticText(const Failure& failure) {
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
  return ShownSafely(line);
}

std::string FailureDiagnostic(const Failure& failure) {
  return FailureDiagnosticText(failure) + "\n";
}

}  // namespace qav
