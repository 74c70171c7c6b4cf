// SPDX-License-Identifier: MIT
#include "view/shown_name.h"

#include <optional>

#include "platform/native_host.h"
#include "platform/wide_text.h"
#include "textio/cp437.h"

namespace qav {
namespace {

constexpr char16_t kReplacement = u'\xfffd';

bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// The characters of `units` as UTF-8, shown safely.
std::string ShownCharacters(const std::u16string& units) {
  std::string shown;
  for (std::size_t at = 0; at < units.size(); ++at) {
    const char16_t unit = units[at];
    if (unit < 0x20 || unit == 0x7F) {
      AppendShownAsUtf8(static_cast<char>(unit), shown);
    } else if (unit >= 0x80 && unit < 0xA0) {
      shown += NarrowFromWide(std::u16string(1, kReplacement));
    } else if (IsSurrogate(unit) && at + 1 < units.size() && unit < 0xDC00 &&
               units[at + 1] >= 0xDC00 && units[at + 1] <= 0xDFFF) {
      shown += NarrowFromWide(units.substr(at, 2));
      ++at;
    } else {
      shown += NarrowFromWide(
          std::u16string(1, IsSurrogate(unit) ? kReplacement : unit));
    }
  }
  return shown;
}

}  // namespace

std::string ShownName(std::string_view name) {
  if (kHostNamesAreUnicode) {
    if (const std::optional<std::u16string> units = WideFromNarrow(name)) {
      return ShownCharacters(*units);
    }
  }
  return ShownAsUtf8(name);
}

}  // namespace qav
