// SPDX-License-Identifier: MIT
// The plain-chunk classifier of textio/line_scan.h with 32-byte vector
// instructions. Built with them enabled; called only on a processor that
// has them.
#if defined(QAV_PORTABLE_INTRINSICS)
// The tests' second build of this file, under a name of its own: the same
// intrinsics in SIMDe's portable versions, which run on any processor.
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx2.h>
#else
#include <immintrin.h>
#endif

#include <cstdint>

#include "textio/line_scan.h"

namespace qav {
namespace {

struct Avx2PlainChunk {
  // As `BaselinePlainChunk::Classify`. REQUIRES: 66 bytes readable at p.
  static PlainChunk Classify(const char* p, char passed_a, char passed_b) {
    const __m256i cr = _mm256_set1_epi8(kCr);
    const __m256i lf = _mm256_set1_epi8(kLf);
    const __m256i eof = _mm256_set1_epi8(kEndOfFileMark);
    const __m256i a = _mm256_set1_epi8(passed_a);
    const __m256i b = _mm256_set1_epi8(passed_b);
    const auto passed = [&](__m256i x) {
      return _mm256_or_si256(_mm256_cmpeq_epi8(x, a), _mm256_cmpeq_epi8(x, b));
    };
    PlainChunk chunk;
    __m256i any_cr = _mm256_setzero_si256();
    for (int i = 0; i < kPlainChunkBytes; i += 32) {
      const __m256i v = Load(p + i);
      const __m256i n1 = Load(p + i + 1);
      const __m256i n2 = Load(p + i + 2);
      const __m256i is_cr = _mm256_cmpeq_epi8(v, cr);
      const __m256i lf_next = _mm256_cmpeq_epi8(n1, lf);
      const __m256i passed_next =
          _mm256_blendv_epi8(passed(n1), passed(n2), lf_next);
      const __m256i stray_lf = _mm256_andnot_si256(is_cr, lf_next);
      const __m256i breaks =
          _mm256_or_si256(_mm256_or_si256(stray_lf, _mm256_cmpeq_epi8(v, eof)),
                          _mm256_andnot_si256(passed_next, is_cr));
      chunk.breaks |= std::uint64_t{static_cast<std::uint32_t>(
                          _mm256_movemask_epi8(breaks))}
                      << static_cast<unsigned>(i);
      any_cr = _mm256_or_si256(any_cr, is_cr);
    }
    chunk.has_cr = _mm256_testz_si256(any_cr, any_cr) == 0;
    return chunk;
  }

 private:
  static __m256i Load(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
};

}  // namespace

std::size_t StepOverPlainLinesAvx2(const char* bytes, std::size_t line_start,
                                   std::size_t filled,
                                   PassedOverLines passed_over) {
  return StepOverPlainLinesWith<Avx2PlainChunk>(bytes, line_start, filled,
                                                passed_over);
}

}  // namespace qav
