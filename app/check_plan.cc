// SPDX-License-Identifier: MIT
#include "app/check_plan.h"

#include <optional>
#include <string>
#include <string_view>

#include "app/quoted_text.h"
#include "failure/failure.h"
#include "header/header_changes.h"
#include "header/header_template.h"
#include "textio/cp437.h"

namespace qav {
namespace {

constexpr std::string_view kArrow = " \u2192 ";

// The bytes of `header`, up to one more than a header holds, so that a
// longer file shows as one; or the failure that reading it raised.
std::optional<Failure> ReadOldHeader(Host& host, const std::string& header,
                                     std::string& bytes) {
  return FailureRaisedBy([&] {
    bytes.assign(kHeaderFileBytes + 1, '\0');
    const HostFile file = host.OpenForReading(header);
    std::size_t read = 0;
    try {
      read = host.ReadBlock(file, bytes.data(), bytes.size());
    } catch (const Failure&) {
      host.Release(file);
      throw;
    }
    host.Release(file);
    bytes.resize(read);
  });
}

// A number field's text bare, a text field's in quotes, as the dry run
// names texts.
std::string ShownField(std::string_view field, std::string_view text) {
  return IsNumberField(field) ? ShownAsUtf8(text) : ShownQuoted(text);
}

std::string ChangeText(const FieldChange& change) {
  return std::string(change.field) + " " +
         ShownField(change.field, change.old_text) + std::string(kArrow) +
         ShownField(change.field, change.new_text);
}

std::string OtherLayoutText(std::size_t length) {
  const std::string size =
      length > kHeaderFileBytes
          ? "more than " + std::to_string(kHeaderFileBytes) + " bytes"
          : std::to_string(length) + (length == 1 ? " byte" : " bytes");
  return "exists, would be replaced whole: its " + size +
         " are not a header of this layout";
}

}  // namespace

HeaderPlan AddHeaderPlan(CheckReport& report, Host& host,
                         const std::string& heading, const std::string& header,
                         const HeaderLines& lines) {
  std::string bytes;
  if (const std::optional<Failure> failure =
          ReadOldHeader(host, header, bytes)) {
    report.Add(heading + "exists, would be rewritten; what it holds cannot " +
               "be read here (" + std::string(FailureText(failure->number())) +
               "), so what changes is not shown");
    return HeaderPlan::kNotRead;
  }
  const HeaderChanges changes = CompareWithHeader(bytes, lines);
  switch (changes.kind) {
    case HeaderChangeKind::kUnchanged:
      report.Add(heading + "exists, would be rewritten: unchanged");
      return HeaderPlan::kUnchanged;
    case HeaderChangeKind::kOnlyDate:
      report.Add(heading + "exists, would be rewritten: only the date (" +
                 ShownAsUtf8(changes.fields.front().old_text) +
                 std::string(kArrow) + changes.fields.front().new_text + ")");
      return HeaderPlan::kOnlyDate;
    case HeaderChangeKind::kOtherLayout:
      report.Add(heading + OtherLayoutText(bytes.size()));
      return HeaderPlan::kReplacedWhole;
    case HeaderChangeKind::kChanged:
      break;
  }
  report.Add(heading + "exists, would be rewritten, changing:");
  for (const FieldChange& change : changes.fields) {
    report.Item(ChangeText(change));
  }
  return HeaderPlan::kChanged;
}

}  // namespace qav
