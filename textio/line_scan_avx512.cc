// SPDX-License-Identifier: MIT
// The plain-chunk classifier of textio/line_scan.h with 64-byte vector
// instructions and mask registers (AVX-512BW): a chunk is one vector, and
// each compare gives its bit per byte directly. Built with them enabled;
// called only on a processor that has them.
#if defined(QAV_PORTABLE_INTRINSICS)
// The tests' second build of this file, under a name of its own: the same
// intrinsics in SIMDe's portable versions, which run on any processor.
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>
#else
#include <immintrin.h>
#endif

#include <cstdint>

#include "textio/line_scan.h"

namespace qav {
namespace {

static_assert(kPlainChunkBytes == 64, "a chunk is one 64-byte vector");

struct Avx512PlainChunk {
  // As `BaselinePlainChunk::Classify`. REQUIRES: 66 bytes readable at p.
  static PlainChunk Classify(const char* p, char passed_a, char passed_b) {
    const __m512i a = _mm512_set1_epi8(passed_a);
    const __m512i b = _mm512_set1_epi8(passed_b);
    const auto passed = [&](__m512i x) -> std::uint64_t {
      return _mm512_cmpeq_epi8_mask(x, a) | _mm512_cmpeq_epi8_mask(x, b);
    };
    const __m512i v = _mm512_loadu_si512(p);
    const __m512i n1 = _mm512_loadu_si512(p + 1);
    const __m512i n2 = _mm512_loadu_si512(p + 2);
    const std::uint64_t is_cr =
        _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(kCr));
    const std::uint64_t lf_next =
        _mm512_cmpeq_epi8_mask(n1, _mm512_set1_epi8(kLf));
    const std::uint64_t end_mark =
        _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(kEndOfFileMark));
    // Whether the line after a CR here begins with a passed-over byte: the
    // next byte, or the one after it when the next is an LF.
    const std::uint64_t passed_next =
        (lf_next & passed(n2)) | (~lf_next & passed(n1));
    PlainChunk chunk;
    chunk.breaks = (lf_next & ~is_cr) | end_mark | (is_cr & ~passed_next);
    chunk.has_cr = is_cr != 0;
    return chunk;
  }
};

}  // namespace

std::size_t StepOverPlainLinesAvx512(const char* bytes, std::size_t line_start,
                                     std::size_t filled,
                                     PassedOverLines passed_over) {
  return StepOverPlainLinesWith<Avx512PlainChunk>(bytes, line_start, filled,
                                                  passed_over);
}

}  // namespace qav
