// SPDX-License-Identifier: MIT
// Classifying many bytes at once with the processor's vector instructions,
// and what the processor the program runs on can do, for choosing among
// versions of the few loops that are built for more than one. Generic
// primitives only: the rules that use them live with their texts.
#ifndef QAV_PLATFORM_BYTE_MASKS_H_
#define QAV_PLATFORM_BYTE_MASKS_H_

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#elif defined(__arm__) && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace qav {

inline constexpr int kMaskBlockBytes = 16;

// Bit i is set when byte p[i] (as unsigned) is at most `limit`, i from 0
// to 15. REQUIRES: 16 bytes are readable at p.
inline std::uint32_t BytesAtMostMask16(const char* p, unsigned char limit) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i low = _mm_cmpeq_epi8(
      _mm_min_epu8(bytes, _mm_set1_epi8(static_cast<char>(limit))), bytes);
  return static_cast<std::uint32_t>(_mm_movemask_epi8(low));
#elif defined(__aarch64__)
  // Each byte at most `limit` keeps its own bit of a byte; the two halves'
  // sums are the mask's two bytes.
  const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128,
                              1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t low =
      vandq_u8(vcleq_u8(vld1q_u8(reinterpret_cast<const std::uint8_t*>(p)),
                        vdupq_n_u8(limit)),
               weights);
  return std::uint32_t{vaddv_u8(vget_low_u8(low))} |
         std::uint32_t{vaddv_u8(vget_high_u8(low))} << 8;
#else
  std::uint32_t mask = 0;
  for (int i = 0; i < kMaskBlockBytes; ++i) {
    if (static_cast<unsigned char>(p[i]) <= limit) mask |= 1u << i;
  }
  return mask;
#endif
}

// True when the processor has the 32-byte vector instructions (AVX2).
inline bool HostHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// True when the processor has the 64-byte vector instructions on bytes
// with mask registers (AVX-512BW) and the system keeps their registers.
inline bool HostHasAvx512Bw() {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("avx512bw");
#else
  return false;
#endif
}

// True when the processor has ARM's 16-byte vector instructions (NEON):
// every AArch64 processor; on 32-bit ARM, whose baseline lacks them, as the
// system tells of the processor the program runs on.
inline bool HostHasNeon() {
#if defined(__aarch64__)
  return true;
#elif defined(__arm__) && defined(__linux__)
  return (::getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
#else
  return false;
#endif
}

}  // namespace qav

#endif  // QAV_PLATFORM_BYTE_MASKS_H_
