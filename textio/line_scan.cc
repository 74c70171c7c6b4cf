// SPDX-License-Identifier: MIT
#include "textio/line_scan.h"

namespace qav {

// Hands the scan to one instance of the shared stepping loop, trying NEON, then AVX-512, then
// AVX2, and falling back to the baseline classifier, which needs no processor test.
std::size_t StepOverPlainLines(const char* bytes, std::size_t line_start,
                               std::size_t filled,
                               PassedOverLines passed_over) {
#if defined(QAV_NEON_SCAN)
  // Always on AArch64; on 32-bit ARM where the processor has NEON.
  static const bool kNeon = HostHasNeon();
  if (kNeon) {
    return StepOverPlainLinesNeon(bytes, line_start, filled, passed_over);
  }
#endif
#if defined(QAV_AVX512_SCAN)
  // Asked before AVX2, since the first test that holds returns; the static keeps the answer for
  // later calls.
  static const bool kWidest = HostHasAvx512Bw();
  if (kWidest) {
    return StepOverPlainLinesAvx512(bytes, line_start, filled, passed_over);
  }
#endif
#if defined(QAV_AVX2_SCAN)
  static const bool kWide = HostHasAvx2();
  if (kWide) {
    return StepOverPlainLinesAvx2(bytes, line_start, filled, passed_over);
  }
#endif
  return StepOverPlainLinesWith<BaselinePlainChunk>(bytes, line_start, filled,
                                                    passed_over);
}

}  // namespace qav
