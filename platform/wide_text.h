// SPDX-License-Identifier: MIT
// Text of 16-bit units, as Windows keeps its names and command lines, and
// its 8-bit form. A name there may hold a surrogate without its partner,
// so the 8-bit form is UTF-8 generalised to take such a unit too (each as
// the three bytes UTF-8 would give its number): every name goes through
// both ways unchanged.
#ifndef QAV_PLATFORM_WIDE_TEXT_H_
#define QAV_PLATFORM_WIDE_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace qav {

// Appends the UTF-8 form of `point` to `out`: 1 to 4 bytes by its size (a
// surrogate's number, as the 8-bit form of a lone one, takes 3).
void AppendUtf8(char32_t point, std::string& out);

// The 8-bit form of `units`: a surrogate pair as the 4 bytes of its code
// point, a lone surrogate as 3 bytes, every other unit as UTF-8.
std::string NarrowFromWide(std::u16string_view units);

// The units of `bytes`, or nothing when `bytes` is no such 8-bit form:
// bytes that are not UTF-8, an overlong form, a code point above 10FFFF,
// or a lead surrogate's 3 bytes directly before a trail surrogate's (that
// pair has its 4-byte form).
std::optional<std::u16string> WideFromNarrow(std::string_view bytes);

}  // namespace qav

#endif  // QAV_PLATFORM_WIDE_TEXT_H_
