// SPDX-License-Identifier: MIT
#include "textio/line_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_masks.h"
#include "tests/support/portable_line_scan.h"
#include "tests/support/random_text.h"
#include "tests/support/reference_line_reader.h"

namespace qav {
namespace {

using Lines = std::vector<std::string>;

// True when bytes[0, step) is whole lines that a scan passes over (empty,
// or beginning with a blank or "%", each within the text room), and the
// lines of the rest are the lines the whole file reads after them: `step`
// is a true line start.
bool StepsOverWholePassedOverLines(std::string_view bytes, std::size_t step) {
  const Lines before = ReferenceLines(bytes.substr(0, step));
  for (const std::string& line : before) {
    if (!line.empty() && line[0] != ' ' && line[0] != '%') return false;
    if (line.size() > kMaxTextBytes) return false;
  }
  Lines joined = before;
  for (std::string& line : ReferenceLines(bytes.substr(step))) {
    joined.push_back(std::move(line));
  }
  return step == 0 || joined == ReferenceLines(bytes);
}

// Every classifier built must step exactly as far as the rule read byte by
// byte: each native one the processor can run, and the 32- and 64-byte ones
// on portable intrinsics wherever the tests are built for x86-64.
std::size_t StepAndCompare(std::string_view bytes) {
  const std::size_t bytewise = StepOverPlainLinesWith<BytewisePlainChunk>(
      bytes.data(), 0, bytes.size(), {' ', '%'});
  EXPECT_EQ(StepOverPlainLinesWith<BaselinePlainChunk>(
                bytes.data(), 0, bytes.size(), {' ', '%'}),
            bytewise);
#if defined(QAV_AVX2_SCAN)
  if (HostHasAvx2()) {
    EXPECT_EQ(StepOverPlainLinesAvx2(bytes.data(), 0, bytes.size(), {' ', '%'}),
              bytewise);
  }
#endif
#if defined(QAV_AVX512_SCAN)
  if (HostHasAvx512Bw()) {
    EXPECT_EQ(
        StepOverPlainLinesAvx512(bytes.data(), 0, bytes.size(), {' ', '%'}),
        bytewise);
  }
#endif
#if defined(QAV_PORTABLE_SCAN)
  EXPECT_EQ(
      StepOverPlainLinesAvx2Portable(bytes.data(), 0, bytes.size(), {' ', '%'}),
      bytewise);
  EXPECT_EQ(StepOverPlainLinesAvx512Portable(bytes.data(), 0, bytes.size(),
                                             {' ', '%'}),
            bytewise);
#endif
#if defined(QAV_NEON_SCAN)
  if (HostHasNeon()) {
    EXPECT_EQ(StepOverPlainLinesNeon(bytes.data(), 0, bytes.size(), {' ', '%'}),
              bytewise);
  }
#endif
  return bytewise;
}

#if defined(__arm__)
// A 32-bit ARM build finds NEON as the processor has it, and the tests run
// on one with NEON and on one without (qemu's QEMU_CPU), each run saying
// which it is: QAV_EXPECT_NEON=1 or 0.
TEST(LineScanTest, FindsNeonAsTheProcessorHasIt) {
  const char* expected = std::getenv("QAV_EXPECT_NEON");
  if (expected == nullptr) {
    GTEST_SKIP() << "QAV_EXPECT_NEON is not set: this run does not say "
                    "whether its processor has NEON";
  }
  EXPECT_EQ(HostHasNeon(), std::string_view(expected) == "1");
}
#endif

// Random texts of passed-over lines with CR, CR LF and LF CR line ends and
// NUL bytes, with a rare entry line or odd byte: the step must end at a
// line start, having passed over only passed-over lines.
TEST(LineScanTest, StepsOnlyOverPlainPassedOverLines) {
  const PieceDraw draw(
      {"  continued text ", "% note", "\r\n", "\r\n", "\r",
       std::string(1, '\0'), "\r\n", "\r", "ENTRY.ZIP  12", "\n", "\n\r", "\t",
       "\x1A", "\r\r\n", std::string("\r\0\n", 3), std::string(70, ' ')},
      8, 97);
  std::mt19937 random(64);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes = " ";
    while (bytes.size() < 20 + random() % 700) {
      bytes += draw(random);
    }
    SCOPED_TRACE(::testing::PrintToString(bytes));
    const std::size_t step = StepAndCompare(bytes);
    ASSERT_TRUE(StepsOverWholePassedOverLines(bytes, step)) << step;
  }
}

// Plain passed-over lines in each line-end form, with NUL bytes inside,
// are stepped over up to the lookahead before the entry line.
TEST(LineScanTest, StepsOverLongRunsOfPlainLines) {
  const std::string nul_inside("   more\0 about it", 17);
  for (const std::string& line :
       {std::string("   more about it\r\n"), std::string("   more about it\r"),
        nul_inside + "\r\n", nul_inside + "\r", std::string("%note\r")}) {
    SCOPED_TRACE(::testing::PrintToString(line));
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += line;
    const std::size_t plain = bytes.size();
    bytes += "NEXT.ZIP     10\r\n" + std::string(100, ' ');
    const std::size_t step = StepAndCompare(bytes);
    EXPECT_GT(step, plain - 200);
    EXPECT_LE(step, plain);
    EXPECT_TRUE(StepsOverWholePassedOverLines(bytes, step));
  }
}

// Each of these, put after a run of plain lines, must stop the step at or
// before the line that holds it, whatever its place in a chunk.
TEST(LineScanTest, StopsBeforeEveryLineThatIsNotPlain) {
  struct Stop {
    const char* name;
    std::string bytes;
  };
  const std::vector<Stop> stops = {
      {"entry after CR", "\rENTRY"},
      {"entry after CR LF", "\r\nENTRY"},
      {"empty line", "\r\r"},
      {"NUL first after CR", std::string("\r\0 x", 4)},
      {"NUL between CR and LF", std::string("\r\0\n ", 4)},
      {"LF after CR LF", "\r\n\n "},
      {"stray LF then CR", " \n\r "},
      {"LF CR line end", "\n\r "},
      {"1Ah", " \x1A "},
      {"1Ah after CR", "\r\x1A "},
  };
  for (const Stop& stop : stops) {
    for (std::size_t at = 1; at < 3 * kPlainChunkBytes; ++at) {
      std::string bytes(at, ' ');
      for (std::size_t i = 9; i < at; i += 11) bytes[i] = i % 2 ? '\r' : '\0';
      bytes += stop.bytes + "\r" + std::string(3 * kPlainChunkBytes, ' ');
      SCOPED_TRACE(std::string(stop.name) + " at " + std::to_string(at));
      const std::size_t step = StepAndCompare(bytes);
      ASSERT_LE(step, at + stop.bytes.size());
      ASSERT_TRUE(StepsOverWholePassedOverLines(bytes, step)) << step;
    }
  }
}

TEST(LineScanTest, LeavesLinesOverTheTextRoomToTheReader) {
  for (const char* end : {"\r\n", "\r"}) {
    const std::string bytes = " " + std::string(kMaxTextBytes + 100, 'x') +
                              end + std::string(200, ' ');
    EXPECT_EQ(StepOverPlainLines(bytes.data(), 0, bytes.size(), {' ', '%'}),
              0u);
  }
}

// The block mask of the processor's vector instructions sets exactly the
// bits of the bytes at or below the limit, for every byte value in every
// place and every limit; FindLineByte then finds the first line byte at
// every offset.
TEST(LineScanTest, ByteMaskAndLineByteSearchMatchTheBytes) {
  std::mt19937 random(16);
  for (int limit = 0; limit < 256; ++limit) {
    for (int round = 0; round < 64; ++round) {
      char block[kMaskBlockBytes];
      std::uint32_t expected = 0;
      for (int i = 0; i < kMaskBlockBytes; ++i) {
        const auto byte = static_cast<unsigned char>(
            round < 16 ? (i == round ? limit : 255 - limit) : random());
        block[i] = static_cast<char>(byte);
        if (byte <= limit) expected |= 1u << i;
      }
      ASSERT_EQ(BytesAtMostMask16(block, static_cast<unsigned char>(limit)),
                expected)
          << "limit " << limit << ", round " << round;
    }
  }
  for (const char line_byte : {kNul, kLf, kCr, kEndOfFileMark}) {
    std::string bytes(3 * kMaskBlockBytes, ' ');
    for (std::size_t i = 0; i < bytes.size(); i += 5) bytes[i] = '\t';
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      std::string text = bytes;
      text[at] = line_byte;
      EXPECT_EQ(
          FindLineByte(text.data(), text.data() + text.size()) - text.data(),
          static_cast<std::ptrdiff_t>(at))
          << int{line_byte} << " at " << at;
    }
  }
}

// A run of NUL bytes of any length, at any offset from a block's start,
// ends at the first byte that is not a NUL, whatever that byte is; a run
// that fills the rest ends at the end.
TEST(LineScanTest, SkipNulRunStopsAtTheFirstOtherByte) {
  for (std::size_t offset = 0; offset < 8; ++offset) {
    for (std::size_t run = 0; run <= 3 * kPlainChunkBytes; ++run) {
      for (const char after : {'\x01', '\x80', '\r', 'x'}) {
        std::string bytes(offset + run + 70, after);
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), run,
                    kNul);
        const char* begin = bytes.data() + offset;
        ASSERT_EQ(SkipNulRun(begin, bytes.data() + bytes.size()) - begin,
                  static_cast<std::ptrdiff_t>(run))
            << "offset " << offset << ", run " << run << ", then "
            << int{after};
        ASSERT_EQ(SkipNulRun(begin, begin + run) - begin,
                  static_cast<std::ptrdiff_t>(run))
            << "offset " << offset << ", run " << run << " to the end";
      }
    }
  }
}

}  // namespace
}  // namespace qav
