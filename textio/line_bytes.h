// Finding the next byte that a line reader must look at: CR, LF, NUL or 1Ah.
// Every other byte is plain line text. All four lie at or below 1Ah, so a
// block test for such low bytes finds candidates 16 at a time; the few other
// low bytes (TAB, form feed) are passed over by the exact test.
#ifndef QAV_TEXTIO_LINE_BYTES_H_
#define QAV_TEXTIO_LINE_BYTES_H_

#include <bit>
#include <cstdint>

#include "platform/byte_masks.h"

namespace qav {

inline constexpr unsigned char kNul = 0x00;
inline constexpr unsigned char kLf = 0x0A;
inline constexpr unsigned char kCr = 0x0D;
inline constexpr unsigned char kEndOfFileMark = 0x1A;

inline bool IsLineByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b == kNul || b == kLf || b == kCr || b == kEndOfFileMark;
}

// The first line byte in [p, end), or `end` when there is none.
inline const char* FindLineByte(const char* p, const char* end) {
  while (end - p >= kMaskBlockBytes) {
    std::uint32_t low = BytesAtMostMask16(p, kEndOfFileMark);
    for (; low != 0; low &= low - 1) {
      const char* candidate = p + std::countr_zero(low);
      if (IsLineByte(*candidate)) return candidate;
    }
    p += kMaskBlockBytes;
  }
  while (p < end && !IsLineByte(*p)) ++p;
  return p;
}

}  // namespace qav

#endif  // QAV_TEXTIO_LINE_BYTES_H_
