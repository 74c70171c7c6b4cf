// Finding the next byte that a line reader must look at: CR, LF, NUL or 1Ah.
// Every other byte is plain line text. The search runs over blocks of bytes
// at a time, so that long plain runs cost a few instructions per block.
#ifndef QAV_TEXTIO_LINE_BYTES_H_
#define QAV_TEXTIO_LINE_BYTES_H_

#include <bit>
#include <cstdint>
#include <cstring>

namespace qav {

inline constexpr unsigned char kNul = 0x00;
inline constexpr unsigned char kLf = 0x0A;
inline constexpr unsigned char kCr = 0x0D;
inline constexpr unsigned char kEndOfFileMark = 0x1A;

inline bool IsLineByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b == kNul || b == kLf || b == kCr || b == kEndOfFileMark;
}

namespace line_bytes_internal {

using Block = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t kBlockBytes = sizeof(Block);

// Lanes of 0xFF where a byte is at most 1Ah: every line byte, and a few
// control bytes (TAB, form feed) that the exact test then passes over.
inline void MarkLowBytes(const char* p, std::uint64_t words[2]) {
  Block block;
  std::memcpy(&block, p, kBlockBytes);
  const auto low = block <= kEndOfFileMark;
  std::memcpy(words, &low, kBlockBytes);
}

// Index of the first marked lane of an 8-lane word, from the lowest address.
inline int FirstMarkedLane(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::countr_zero(word) / 8;
  } else {
    return std::countl_zero(word) / 8;
  }
}

}  // namespace line_bytes_internal

// The first line byte in [p, end), or `end` when there is none.
inline const char* FindLineByte(const char* p, const char* end) {
  using namespace line_bytes_internal;
  while (static_cast<std::size_t>(end - p) >= kBlockBytes) {
    std::uint64_t words[2];
    MarkLowBytes(p, words);
    for (int half = 0; half < 2; ++half) {
      std::uint64_t word = words[half];
      while (word != 0) {
        const int lane = FirstMarkedLane(word);
        const char* candidate = p + half * 8 + lane;
        if (IsLineByte(*candidate)) return candidate;
        if constexpr (std::endian::native == std::endian::little) {
          word &= ~(std::uint64_t{0xFF} << (lane * 8));
        } else {
          word &= ~(std::uint64_t{0xFF} << (56 - lane * 8));
        }
      }
    }
    p += kBlockBytes;
  }
  while (p < end && !IsLineByte(*p)) ++p;
  return p;
}

}  // namespace qav

#endif  // QAV_TEXTIO_LINE_BYTES_H_
