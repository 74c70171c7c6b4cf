// SPDX-License-Identifier: MIT
// libFuzzer target: repairing any bytes ends without a fault, a refused
// text gives no bytes, and a text that is not refused comes out with every
// line before a 1Ah ending in CR LF and with no byte order mark at its
// start, its bytes changed exactly when a change is counted. A text read
// as code page 437 comes out as a text a second repair leaves as it is.
//
// The first byte picks the line whose bytes are kept (2 to 4, or none)
// and whether the text is named Windows-1252. Inputs hold no NUL byte, so
// that no line end made CR LF can make a text that looks like UTF-16.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "textio/text_repair.h"

namespace {

// Whether every CR of `text` before its first 1Ah is followed by LF and
// every LF there follows a CR.
bool EndsLinesInCrLf(std::string_view text) {
  const std::string_view read = text.substr(0, text.find('\x1A'));
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (read[i] == '\r' && (i + 1 == read.size() || read[i + 1] != '\n')) {
      return false;
    }
    if (read[i] == '\n' && (i == 0 || read[i - 1] != '\r')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1),
                               size - 1);
  if (bytes.find('\0') != std::string_view::npos) return 0;
  // The path prefix is line 2 at the earliest.
  const std::int64_t kept_line = (data[0] & 3) == 0 ? 0 : (data[0] & 3) + 1;
  qav::RepairRules rules;
  rules.windows_1252 = (data[0] & 4) != 0;
  rules.kept_line_of = [kept_line](std::string_view) { return kept_line; };
  const qav::TextRepair repair = qav::RepairText(bytes, rules);
  if (repair.Refused()) {
    if (!repair.bytes.empty()) std::abort();
    return 0;
  }
  if (!EndsLinesInCrLf(repair.bytes)) std::abort();
  if (repair.bytes.starts_with("\xEF\xBB\xBF")) std::abort();
  // Whatever is counted as a change changes the bytes, and nothing else does.
  if (repair.Changed() != (repair.bytes != bytes)) std::abort();
  if (repair.form == qav::TextForm::kCp437) {
    qav::RepairRules again;
    again.kept_line_of = rules.kept_line_of;
    const qav::TextRepair second = qav::RepairText(repair.bytes, again);
    if (second.Refused() || second.Changed() || second.bytes != repair.bytes) {
      std::abort();
    }
  }
  return 0;
}
