// SPDX-License-Identifier: MIT
// The texts of the header's number fields, made so that a field never shows
// a different number than the one it stands for. A text too long for its
// field gives up what does not change its value first: the blank of the sign
// position, then fraction digits, then exactness (a total in K, M, G or T,
// else in exponent form with fewer digits).
#ifndef QAV_HEADER_NUMBER_FIELDS_H_
#define QAV_HEADER_NUMBER_FIELDS_H_

#include <cstdint>
#include <string>

namespace qav {

// Widths of the number fields, in columns. Each field lies on template
// blanks and leaves one blank before the colour code that follows it.
inline constexpr int kDirectoryNumberWidth = 3;  // line 4, columns 37-39
inline constexpr int kFileCountWidth = 5;        // line 6, columns 37-41
inline constexpr int kByteTotalWidth = 9;        // line 6, columns 63-71

// The units a byte total too long for its field may be shown in, tried in
// this order: the letter after the number, and the bytes of one unit.
struct ByteUnit {
  char letter;
  double bytes;
};

// clang-format off
inline constexpr ByteUnit kByteUnits[] = {
  // letter  bytes
  {'K',      1024.0},
  {'M',      1024.0 * 1024.0},
  {'G',      1024.0 * 1024.0 * 1024.0},
  {'T',      1024.0 * 1024.0 * 1024.0 * 1024.0},
};
// clang-format on

// `Int16Text` of `file_count`; without its leading blank when the text is
// longer than `kFileCountWidth`, so 10000 to 32767 show as five digits.
// Never longer than `kFileCountWidth` (a negative count of five digits, which
// a scan never gives, keeps only its first five bytes).
std::string FileCountField(std::int16_t file_count);

// How a byte total's text was made to fit its field.
enum class ByteTotalForm {
  kAsWritten,     // `DoubleText`, with or without the sign position's blank
  kFractionCut,   // fraction digits dropped
  kInUnit,        // in K, M, G or T, rounded
  kExponentForm,  // in exponent form, rounded
};

// A byte total's text, the form that made it fit, and for `kInUnit` the
// unit it is in (else nullptr).
struct FittedByteTotal {
  std::string text;
  ByteTotalForm form = ByteTotalForm::kAsWritten;
  const ByteUnit* unit = nullptr;
};

// The text of `byte_total` for a field of `kByteTotalWidth`, the first that
// fits of: `DoubleText` T; T without its leading blank; the first bytes of T
// when only fraction digits are lost, some digit other than 0 is kept, and
// no point is left at the end; the total in K, M, G or T (powers of 1024)
// rounded half away from zero, as a sign position, the digits and the
// letter, with or without the blank, tried only while the rounded value is
// at least 1 in magnitude; and last the total in exponent form, its mantissa
// rounded half away from zero to the most digits that fit (with or without
// the blank), without trailing zeros or a point at its end, the exponent
// moved when the rounding carries: "-1.11D+99", "1.11D+300", "-1D+22".
// Never longer than `kByteTotalWidth`.
// REQUIRES: `byte_total` is finite.
FittedByteTotal FitByteTotal(double byte_total);

// The text of `FitByteTotal`.
std::string ByteTotalField(double byte_total);

}  // namespace qav

#endif  // QAV_HEADER_NUMBER_FIELDS_H_
