// SPDX-License-Identifier: MIT
// The plain-chunk classifier of textio/line_scan.h with the 16-byte vector
// instructions of ARM (NEON): every AArch64 processor has them, so it is
// the only one an ARM64 build uses; a 32-bit ARM build (armhf) compiles
// this file alone for them and uses it where the processor has them.
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "textio/line_scan.h"

namespace qav {
namespace {

struct NeonPlainChunk {
  // As `BaselinePlainChunk::Classify`. REQUIRES: 66 bytes readable at p.
  static PlainChunk Classify(const char* p, char passed_a, char passed_b) {
    const uint8x16_t cr = vdupq_n_u8(kCr);
    const uint8x16_t lf = vdupq_n_u8(kLf);
    const uint8x16_t eof = vdupq_n_u8(kEndOfFileMark);
    const uint8x16_t a = vdupq_n_u8(static_cast<std::uint8_t>(passed_a));
    const uint8x16_t b = vdupq_n_u8(static_cast<std::uint8_t>(passed_b));
    const auto passed = [&](uint8x16_t x) {
      return vorrq_u8(vceqq_u8(x, a), vceqq_u8(x, b));
    };
    uint8x16_t breaks[kPlainChunkBytes / 16];
    uint8x16_t any_cr = vdupq_n_u8(0);
    for (std::size_t i = 0; i < kPlainChunkBytes / 16; ++i) {
      const char* block = p + 16 * i;
      const uint8x16_t v = Load(block);
      const uint8x16_t n1 = Load(block + 1);
      const uint8x16_t n2 = Load(block + 2);
      const uint8x16_t is_cr = vceqq_u8(v, cr);
      const uint8x16_t lf_next = vceqq_u8(n1, lf);
      // Whether the line after a CR here begins with a passed-over byte:
      // the next byte, or the one after it when the next is an LF.
      const uint8x16_t passed_next = vbslq_u8(lf_next, passed(n2), passed(n1));
      const uint8x16_t stray_lf = vbicq_u8(lf_next, is_cr);
      breaks[i] = vorrq_u8(vorrq_u8(stray_lf, vceqq_u8(v, eof)),
                           vbicq_u8(is_cr, passed_next));
      any_cr = vorrq_u8(any_cr, is_cr);
    }
    PlainChunk chunk;
    chunk.breaks = BitPerByte(breaks);
    chunk.has_cr = AnyByteSet(any_cr);
    return chunk;
  }

 private:
  static uint8x16_t Load(const char* p) {
    return vld1q_u8(reinterpret_cast<const std::uint8_t*>(p));
  }

  // Bit 16 * k + i set where byte i of `masks[k]` is FFh (each byte is 00h
  // or FFh): each byte keeps its own bit of a byte, and pairwise sums
  // gather eight neighbours into one byte.
  static std::uint64_t BitPerByte(const uint8x16_t (&masks)[4]) {
    const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128,
                                1, 2, 4, 8, 16, 32, 64, 128};
#if defined(__aarch64__)
    const uint8x16_t low =
        vpaddq_u8(vandq_u8(masks[0], weights), vandq_u8(masks[1], weights));
    const uint8x16_t high =
        vpaddq_u8(vandq_u8(masks[2], weights), vandq_u8(masks[3], weights));
    uint8x16_t sums = vpaddq_u8(low, high);
    sums = vpaddq_u8(sums, sums);
    return vgetq_lane_u64(vreinterpretq_u64_u8(sums), 0);
#else
    // 32-bit ARM sums pairs of 8-byte halves only: three rounds of them.
    uint8x8_t pairs[4];
    for (std::size_t k = 0; k < 4; ++k) {
      const uint8x16_t bits = vandq_u8(masks[k], weights);
      pairs[k] = vpadd_u8(vget_low_u8(bits), vget_high_u8(bits));
    }
    const uint8x8_t sums =
        vpadd_u8(vpadd_u8(pairs[0], pairs[1]), vpadd_u8(pairs[2], pairs[3]));
    return vget_lane_u64(vreinterpret_u64_u8(sums), 0);
#endif
  }

  static bool AnyByteSet(uint8x16_t bytes) {
#if defined(__aarch64__)
    return vmaxvq_u8(bytes) != 0;
#else
    const uint8x8_t either = vorr_u8(vget_low_u8(bytes), vget_high_u8(bytes));
    return vget_lane_u64(vreinterpret_u64_u8(either), 0) != 0;
#endif
  }
};

}  // namespace

std::size_t StepOverPlainLinesNeon(const char* bytes, std::size_t line_start,
                                   std::size_t filled,
                                   PassedOverLines passed_over) {
  return StepOverPlainLinesWith<NeonPlainChunk>(bytes, line_start, filled,
                                                passed_over);
}

}  // namespace qav
