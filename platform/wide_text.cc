// SPDX-License-Identifier: MIT
#include "platform/wide_text.h"

#include <cstdint>

namespace qav {
namespace {

constexpr char32_t kLeadFirst = 0xD800;
constexpr char32_t kTrailFirst = 0xDC00;
constexpr char32_t kTrailLast = 0xDFFF;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstBeyondUnit = 0x10000;

bool IsLead(char32_t unit) { return unit >= kLeadFirst && unit < kTrailFirst; }
bool IsTrail(char32_t unit) {
  return unit >= kTrailFirst && unit <= kTrailLast;
}

// The code point whose form starts at `at`, moving `at` past it; nothing
// for bytes that are no such form.
std::optional<char32_t> NextPoint(std::string_view bytes, std::size_t& at) {
  const auto lead = static_cast<std::uint8_t>(bytes[at]);
  std::size_t size = 1;
  char32_t point = lead;
  char32_t least = 0;
  if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    point = lead & 0x07U;
    least = kFirstBeyondUnit;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    size = 3;
    point = lead & 0x0FU;
    least = 0x800;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    size = 2;
    point = lead & 0x1FU;
    least = 0x80;
  } else if (lead >= 0x80) {
    return std::nullopt;
  }
  if (bytes.size() - at < size) return std::nullopt;
  for (std::size_t i = 1; i < size; ++i) {
    const auto next = static_cast<std::uint8_t>(bytes[at + i]);
    if ((next & 0xC0U) != 0x80) return std::nullopt;
    point = (point << 6) | (next & 0x3FU);
  }
  if (point < least || point > kLastCodePoint) return std::nullopt;
  at += size;
  return point;
}

}  // namespace

void AppendUtf8(char32_t point, std::string& out) {
  const auto byte = [&out](char32_t value) {
    out += static_cast<char>(static_cast<std::uint8_t>(value));
  };
  if (point < 0x80) {
    byte(point);
  } else if (point < 0x800) {
    byte(0xC0 | (point >> 6));
    byte(0x80 | (point & 0x3F));
  } else if (point < kFirstBeyondUnit) {
    byte(0xE0 | (point >> 12));
    byte(0x80 | ((point >> 6) & 0x3F));
    byte(0x80 | (point & 0x3F));
  } else {
    byte(0xF0 | (point >> 18));
    byte(0x80 | ((point >> 12) & 0x3F));
    byte(0x80 | ((point >> 6) & 0x3F));
    byte(0x80 | (point & 0x3F));
  }
}

std::string NarrowFromWide(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t at = 0; at < units.size(); ++at) {
    char32_t point = units[at];
    if (IsLead(point) && at + 1 < units.size() && IsTrail(units[at + 1])) {
      point = kFirstBeyondUnit + ((point - kLeadFirst) << 10) +
              (units[at + 1] - kTrailFirst);
      ++at;
    }
    AppendUtf8(point, out);
  }
  return out;
}

std::optional<std::u16string> WideFromNarrow(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size());
  bool after_lead = false;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::optional<char32_t> point = NextPoint(bytes, at);
    if (!point || (after_lead && IsTrail(*point))) return std::nullopt;
    after_lead = IsLead(*point);
    if (*point >= kFirstBeyondUnit) {
      const char32_t above = *point - kFirstBeyondUnit;
      units += static_cast<char16_t>(kLeadFirst + (above >> 10));
      units += static_cast<char16_t>(kTrailFirst + (above & 0x3FFU));
    } else {
      units += static_cast<char16_t>(*point);
    }
  }
  return units;
}

}  // namespace qav
