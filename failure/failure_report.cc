#include "failure/failure_report.h"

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
  std::string report = "\r\n";
  report += FailureText(number);
  report += " in ";
  report += "module ";
  report += kModuleNameField;
  report += " at address ";
  AppendHex4(call_site >> 16, report);
  report += ':';
  AppendHex4(call_site & 0xFFFF, report);
  report += "\r\n";
  return report;
}

}  // namespace qav
