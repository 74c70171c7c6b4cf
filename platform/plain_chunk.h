// Classifying 64 bytes of line text at once, for stepping over plain lines:
// where plain CR LF text breaks off, and whether a line ends in them. This is
// the baseline form, with the processor's baseline vector instructions where
// there are any; platform/plain_chunk_avx2.h is the same with wider ones.
#ifndef QAV_PLATFORM_PLAIN_CHUNK_H_
#define QAV_PLATFORM_PLAIN_CHUNK_H_

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qav {

inline constexpr int kPlainChunkBytes = 64;
// A chunk is classified together with the two bytes after it.
inline constexpr int kPlainChunkLookahead = 2;

struct PlainChunk {
  // Bit i is set where plain text breaks off at byte i of the chunk: a NUL
  // or 1Ah; a CR not followed by LF, or a byte other than CR before an LF;
  // a CR LF whose next line does not begin with one of the two passed-over
  // bytes.
  std::uint64_t breaks = 0;
  // Whether the chunk holds a CR.
  bool has_cr = false;
};

// The baseline classifier. REQUIRES: 66 bytes readable at p.
struct BaselinePlainChunk {
  static PlainChunk Classify(const char* p, char passed_a, char passed_b);
};

#if defined(__SSE2__)

inline PlainChunk BaselinePlainChunk::Classify(const char* p, char passed_a,
                                               char passed_b) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i eof = _mm_set1_epi8('\x1A');
  const __m128i a = _mm_set1_epi8(passed_a);
  const __m128i b = _mm_set1_epi8(passed_b);
  const __m128i zero = _mm_setzero_si128();
  PlainChunk chunk;
  __m128i any_cr = zero;
  for (int i = 0; i < kPlainChunkBytes; i += 16) {
    const auto at = [&](int k) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + k));
    };
    const __m128i v = at(0), n1 = at(1), n2 = at(2);
    const __m128i is_cr = _mm_cmpeq_epi8(v, cr);
    const __m128i unpaired = _mm_xor_si128(is_cr, _mm_cmpeq_epi8(n1, lf));
    const __m128i passed_first =
        _mm_or_si128(_mm_cmpeq_epi8(n2, a), _mm_cmpeq_epi8(n2, b));
    const __m128i stop =
        _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, eof));
    const __m128i breaks = _mm_or_si128(_mm_or_si128(unpaired, stop),
                                        _mm_andnot_si128(passed_first, is_cr));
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
  PlainChunk chunk;
  for (int i = 0; i < kPlainChunkBytes; ++i) {
    const bool is_cr = p[i] == '\r';
    const char first = p[i + 2];
    const bool breaks = (is_cr != (p[i + 1] == '\n')) ||
                        (is_cr && first != passed_a && first != passed_b) ||
                        p[i] == '\0' || p[i] == '\x1A';
    chunk.breaks |= std::uint64_t{breaks} << i;
    chunk.has_cr = chunk.has_cr || is_cr;
  }
  return chunk;
}

#endif

}  // namespace qav

#endif  // QAV_PLATFORM_PLAIN_CHUNK_H_
