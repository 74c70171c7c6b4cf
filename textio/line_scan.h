// SPDX-License-Identifier: MIT
// The line rules at the byte level, and stepping over plain lines fast.
//
// Only four bytes steer the line reader: CR, LF, NUL and 1Ah. Every other
// byte is plain line text. All four lie at or below 1Ah, so a block test for
// such low bytes finds candidates 16 at a time; the few other low bytes
// (TAB, form feed) are passed over by the exact test.
//
// A line that ends in CR or CR LF, holds no other LF and no 1Ah, and does
// not begin with a NUL reads the same by every line rule: its NUL bytes are
// dropped and change nothing else. When its first byte marks it as passed
// over, nothing of it is needed but the check that it fits the text room.
// Runs of such lines are stepped over 64 bytes at a time, with the widest
// vector instructions the processor has: `StepOverPlainLines` is the one
// place that chooses.
#ifndef QAV_TEXTIO_LINE_SCAN_H_
#define QAV_TEXTIO_LINE_SCAN_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/byte_masks.h"
#include "textio/text_limits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qav {

inline constexpr char kNul = '\x00';
inline constexpr char kLf = '\x0A';
inline constexpr char kCr = '\x0D';
inline constexpr char kEndOfFileMark = '\x1A';

inline bool IsLineByte(char c) {
  return c == kNul || c == kLf || c == kCr || c == kEndOfFileMark;
}

// The first line byte among the low bytes of `low` (bit i for p[i]), or
// null when none of them is one.
inline const char* FirstLineByteOf(const char* p, std::uint32_t low) {
  for (; low != 0; low &= low - 1) {
    const char* candidate = p + std::countr_zero(low);
    if (IsLineByte(*candidate)) return candidate;
  }
  return nullptr;
}

// The first line byte in [p, end), or `end` when there is none.
inline const char* FindLineByte(const char* p, const char* end) {
  constexpr auto kLow = static_cast<unsigned char>(kEndOfFileMark);
  // Two blocks a step: a line of text is rarely shorter.
  constexpr std::ptrdiff_t kStep = std::ptrdiff_t{2} * kMaskBlockBytes;
  for (; end - p >= kStep; p += kStep) {
    const std::uint32_t low =
        BytesAtMostMask16(p, kLow) |
        (BytesAtMostMask16(p + kMaskBlockBytes, kLow) << kMaskBlockBytes);
    if (const char* found = FirstLineByteOf(p, low)) return found;
  }
  for (; end - p >= kMaskBlockBytes; p += kMaskBlockBytes) {
    if (const char* found = FirstLineByteOf(p, BytesAtMostMask16(p, kLow))) {
      return found;
    }
  }
  while (p < end && !IsLineByte(*p)) ++p;
  return p;
}

// The first byte at or after `p` in [p, end) that is not a NUL, or `end`.
// NUL bytes are dropped wherever they stand, so a run of them (a sparse
// file reads as one) is passed over 64 bytes at a time; a lone NUL costs
// one look at the byte after it.
inline const char* SkipNulRun(const char* p, const char* end) {
  constexpr std::ptrdiff_t kWord = sizeof(std::uint64_t);
  constexpr std::ptrdiff_t kStep = 8 * kWord;
  if (p < end && *p == kNul) ++p;
  if (p == end || *p != kNul) return p;
  for (; end - p >= kStep; p += kStep) {
    std::uint64_t any = 0;
    for (std::ptrdiff_t i = 0; i < kStep; i += kWord) {
      std::uint64_t word;
      std::memcpy(&word, p + i, sizeof word);
      any |= word;
    }
    if (any != 0) break;
  }
  while (p < end && *p == kNul) ++p;
  return p;
}

// The lines a scan passes over without reading them: empty lines and lines
// whose first byte is one of these two.
struct PassedOverLines {
  char first_byte = ' ';
  char other_first_byte = ' ';
};

inline bool IsPassedOver(char first, PassedOverLines passed_over) {
  return first == passed_over.first_byte ||
         first == passed_over.other_first_byte;
}

inline constexpr int kPlainChunkBytes = 64;
// A chunk is classified together with the two bytes after it.
inline constexpr int kPlainChunkLookahead = 2;

struct PlainChunk {
  // Bit i is set where plain text breaks off at byte i of the chunk: a 1Ah;
  // a byte other than CR before an LF; a CR (or CR LF) whose next line does
  // not begin with one of the two passed-over bytes (it is empty, begins
  // with a NUL or with any other byte). A NUL anywhere else sets no bit.
  std::uint64_t breaks = 0;
  // Whether the chunk holds a CR.
  bool has_cr = false;
};

// The rule of `PlainChunk` byte by byte, as written there: the reference
// the vector classifiers are held to. REQUIRES: 66 bytes readable at p.
struct BytewisePlainChunk {
  static PlainChunk Classify(const char* p, char passed_a, char passed_b) {
    PlainChunk chunk;
    for (int i = 0; i < kPlainChunkBytes; ++i) {
      const bool is_cr = p[i] == kCr;
      const bool lf_next = p[i + 1] == kLf;
      const char first = lf_next ? p[i + 2] : p[i + 1];
      const bool breaks = (lf_next && !is_cr) ||
                          (is_cr && first != passed_a && first != passed_b) ||
                          p[i] == kEndOfFileMark;
      chunk.breaks |= std::uint64_t{breaks} << i;
      chunk.has_cr = chunk.has_cr || is_cr;
    }
    return chunk;
  }
};

// The baseline classifier, with the processor's baseline vector
// instructions where there are any. REQUIRES: 66 bytes readable at p.
struct BaselinePlainChunk {
  static PlainChunk Classify(const char* p, char passed_a, char passed_b);
};

#if defined(__SSE2__)

inline PlainChunk BaselinePlainChunk::Classify(const char* p, char passed_a,
                                               char passed_b) {
  const __m128i cr = _mm_set1_epi8(kCr);
  const __m128i lf = _mm_set1_epi8(kLf);
  const __m128i eof = _mm_set1_epi8(kEndOfFileMark);
  const __m128i a = _mm_set1_epi8(passed_a);
  const __m128i b = _mm_set1_epi8(passed_b);
  PlainChunk chunk;
  __m128i any_cr = _mm_setzero_si128();
  for (int i = 0; i < kPlainChunkBytes; i += 16) {
    const auto at = [&](int k) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + k));
    };
    const __m128i v = at(0), n1 = at(1), n2 = at(2);
    const __m128i is_cr = _mm_cmpeq_epi8(v, cr);
    const __m128i lf_next = _mm_cmpeq_epi8(n1, lf);
    const auto passed = [&](__m128i x) {
      return _mm_or_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(x, b));
    };
    // Whether the line after a CR here begins with a passed-over byte: the
    // next byte, or the one after it when the next is an LF.
    const __m128i passed_next =
        _mm_or_si128(_mm_andnot_si128(lf_next, passed(n1)),
                     _mm_and_si128(lf_next, passed(n2)));
    const __m128i stray_lf = _mm_andnot_si128(is_cr, lf_next);
    const __m128i breaks =
        _mm_or_si128(_mm_or_si128(stray_lf, _mm_cmpeq_epi8(v, eof)),
                     _mm_andnot_si128(passed_next, is_cr));
    chunk.breaks |=
        std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(breaks))}
        << static_cast<unsigned>(i);
    any_cr = _mm_or_si128(any_cr, is_cr);
  }
  chunk.has_cr = _mm_movemask_epi8(any_cr) != 0;
  return chunk;
}

#else

inline PlainChunk BaselinePlainChunk::Classify(const char* p, char passed_a,
                                               char passed_b) {
  return BytewisePlainChunk::Classify(p, passed_a, passed_b);
}

#endif

// The start of the first line at or after `line_start` (a line start in
// bytes[0, filled)) that is not certainly a plain passed-over line: the
// line reader must read it. Chooses the widest classifier the processor has.
std::size_t StepOverPlainLines(const char* bytes, std::size_t line_start,
                               std::size_t filled, PassedOverLines passed_over);

#if defined(QAV_AVX2_SCAN)
// `StepOverPlainLines` with the 32-byte vector classifier. Public for the
// tests, which hold it to the baseline. REQUIRES: `HostHasAvx2()`.
std::size_t StepOverPlainLinesAvx2(const char* bytes, std::size_t line_start,
                                   std::size_t filled,
                                   PassedOverLines passed_over);
#endif

#if defined(QAV_AVX512_SCAN)
// `StepOverPlainLines` with the 64-byte vector classifier. Public for the
// tests, which hold it to the baseline. REQUIRES: `HostHasAvx512Bw()`.
std::size_t StepOverPlainLinesAvx512(const char* bytes, std::size_t line_start,
                                     std::size_t filled,
                                     PassedOverLines passed_over);
#endif

#if defined(QAV_NEON_SCAN)
// `StepOverPlainLines` with the NEON classifier, the only one of an ARM64
// build. Public for the tests, which hold it to the baseline.
// REQUIRES: `HostHasNeon()`.
std::size_t StepOverPlainLinesNeon(const char* bytes, std::size_t line_start,
                                   std::size_t filled,
                                   PassedOverLines passed_over);
#endif

// The start of the line after the line end that begins with the CR at
// `cr`. REQUIRES: bytes[cr + 1] readable.
inline std::size_t StartAfterLineEnd(const char* bytes, std::size_t cr) {
  return bytes[cr + 1] == kLf ? cr + 2 : cr + 1;
}

// The start of the line that holds byte `at`, all bytes of
// [line_start, at) being plain text: the start after the last line end
// before `at`, which is after `at` when `at` is the LF of a CR LF.
// REQUIRES: bytes[at] readable.
inline std::size_t StartOfLineHolding(const char* bytes, std::size_t line_start,
                                      std::size_t at) {
  std::size_t after = at;
  while (after > line_start && bytes[after - 1] != kCr &&
         bytes[after - 1] != kLf) {
    --after;
  }
  // In plain text an LF only ever follows a CR.
  if (after > line_start && bytes[after - 1] == kCr) {
    return StartAfterLineEnd(bytes, after - 1);
  }
  return after;
}

// A plain line longer than the text room spans at least this many whole
// chunks without a CR; the line reader then reads it and tells.
inline constexpr int kChunksWithoutLineEnd =
    static_cast<int>(kMaxTextBytes / kPlainChunkBytes) - 1;

// The loop itself, for a `Classifier` like `BaselinePlainChunk`.
template <typename Classifier>
inline std::size_t StepOverPlainLinesWith(const char* bytes,
                                          std::size_t line_start,
                                          std::size_t filled,
                                          PassedOverLines passed_over) {
  const char a = passed_over.first_byte;
  const char b = passed_over.other_first_byte;
  if (line_start >= filled) return line_start;
  if (!IsPassedOver(bytes[line_start], passed_over)) return line_start;
  int chunks_without_cr = 0;
  std::size_t chunk = line_start;
  for (; chunk + kPlainChunkBytes + kPlainChunkLookahead <= filled;
       chunk += kPlainChunkBytes) {
    const PlainChunk c = Classifier::Classify(bytes + chunk, a, b);
    if (c.breaks != 0) {
      const std::size_t at =
          chunk + static_cast<std::size_t>(std::countr_zero(c.breaks));
      // A break at a CR can only be the next line's first byte: the line
      // that ends there is plain, and the reader starts with the next one.
      if (bytes[at] == kCr) return StartAfterLineEnd(bytes, at);
      return StartOfLineHolding(bytes, line_start, at);
    }
    chunks_without_cr = c.has_cr ? 0 : chunks_without_cr + 1;
    if (chunks_without_cr >= kChunksWithoutLineEnd) break;
  }
  return StartOfLineHolding(bytes, line_start, chunk);
}

}  // namespace qav

#endif  // QAV_TEXTIO_LINE_SCAN_H_
