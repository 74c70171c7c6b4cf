#include "header/number_fields.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "numtext/double_text.h"
#include "numtext/int16.h"

namespace qav {
namespace {

constexpr char kSignBlank = ' ';
constexpr char kPoint = '.';
constexpr char kExponentLetter = 'D';

struct ByteUnit {
  char letter;
  double bytes;
};

// clang-format off
constexpr ByteUnit kByteUnits[] = {
  // letter  bytes
  {'K',      1024.0},
  {'M',      1024.0 * 1024.0},
  {'G',      1024.0 * 1024.0 * 1024.0},
  {'T',      1024.0 * 1024.0 * 1024.0 * 1024.0},
};
// clang-format on

// A scaled total this large can never fit a field; keeps the cast in range.
constexpr double kScaledTooWide = 1e15;

std::size_t Width(int columns) { return static_cast<std::size_t>(columns); }

// `text` when it fits `width`, else `text` without the blank of its sign
// position when that makes it fit.
std::optional<std::string> FitWithSign(const std::string& text, int width) {
  if (text.size() <= Width(width)) return text;
  if (text.front() == kSignBlank && text.size() - 1 <= Width(width)) {
    return text.substr(1);
  }
  return std::nullopt;
}

// The first `width` bytes of a fixed-notation text whose sign position and
// whole digits fit, so that only fraction digits are lost.
std::optional<std::string> CutFraction(const std::string& text, int width) {
  if (text.find(kExponentLetter) != std::string::npos) return std::nullopt;
  const std::size_t whole_end = text.find(kPoint);
  if (whole_end == std::string::npos || whole_end > Width(width)) {
    return std::nullopt;
  }
  std::string cut = text.substr(0, Width(width));
  if (cut.back() == kPoint) cut.pop_back();
  return cut;
}

// The total in the first unit whose text fits `width`.
std::optional<std::string> ScaleToUnit(double byte_total, int width) {
  for (const ByteUnit& unit : kByteUnits) {
    // Dividing by a power of two is exact; std::round takes halves away
    // from zero.
    const double scaled = std::round(byte_total / unit.bytes);
    const double magnitude = std::fabs(scaled);
    if (magnitude >= kScaledTooWide) continue;
    char digits[24];
    const auto whole = static_cast<std::int64_t>(magnitude);
    char* end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
    std::string text(1, scaled < 0 ? '-' : kSignBlank);
    text.append(digits, end);
    text += unit.letter;
    if (auto fitted = FitWithSign(text, width)) return fitted;
  }
  return std::nullopt;
}

}  // namespace

std::string FileCountField(std::int16_t file_count) {
  const std::string text = Int16Text(file_count);
  if (auto fitted = FitWithSign(text, kFileCountWidth)) return *fitted;
  return text.substr(0, Width(kFileCountWidth));
}

std::string ByteTotalField(double byte_total) {
  const std::string text = DoubleText(byte_total);
  if (auto fitted = FitWithSign(text, kByteTotalWidth)) return *fitted;
  if (auto cut = CutFraction(text, kByteTotalWidth)) return *cut;
  if (auto scaled = ScaleToUnit(byte_total, kByteTotalWidth)) return *scaled;
  // Only totals of more than 10^19 bytes come here.
  return text.substr(0, Width(kByteTotalWidth));
}

}  // namespace qav
