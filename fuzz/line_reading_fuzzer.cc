// SPDX-License-Identifier: MIT
// libFuzzer target: the block line reader and the scan that steps over
// plain lines must read any bytes exactly as the byte-at-a-time reference
// reader does, whatever the read block size, and the count of line ends
// that numbers a line in a diagnostic must give each line the reference
// reads its place among them.
//
// The first byte picks the read block size: small blocks, or blocks of 66
// bytes and more, in which the 64-byte chunk step runs. The second picks
// the input form: the bytes as they are, or each byte taken as a piece of a
// listing text (blank-led, "%"-led and entry lines, CR, CR LF, LF CR, stray
// LF, NUL, 1Ah, long blank runs), so that most inputs are the plain text
// that the chunk step passes over, with its line bytes at every place.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_masks.h"
#include "tests/support/fake_host.h"
#include "tests/support/portable_line_scan.h"
#include "tests/support/reference_line_reader.h"
#include "textio/input_file.h"
#include "textio/line_files.h"
#include "textio/line_scan.h"

namespace {

// Inputs stay within the text room: the reference reader has no limit.
constexpr std::size_t kMaxText = 30000;

std::vector<std::string> ReadLines(qav::FakeHost& host) {
  qav::LineFiles files(host);
  files.OpenInput(qav::kInputFileNumber, "F");
  std::vector<std::string> lines;
  while (!files.AtEnd(qav::kInputFileNumber)) {
    lines.push_back(files.ReadLine(qav::kInputFileNumber));
  }
  return lines;
}

std::vector<std::string> ScanHeads(qav::FakeHost& host) {
  qav::LineFiles files(host);
  files.OpenInput(qav::kInputFileNumber, "F");
  std::array<char, 21> head;
  std::vector<std::string> heads;
  files.ScanLines(
      qav::kInputFileNumber, head, {' ', '%'},
      [&](std::string_view line_head) { heads.emplace_back(line_head); });
  return heads;
}

// Whether the line number a diagnostic gives each line start is the one an
// editor shows: its place among the reference's lines, plus the LF bytes
// inside the lines before it, each of which ends a line there too.
bool NumbersEveryLineStart(qav::FakeHost& host, std::string_view text,
                           const std::vector<std::string>& lines) {
  qav::InputFile file(host, host.OpenForReading("F"),
                      std::make_unique<qav::ReadBuffer>());
  std::int64_t number = 0;
  std::size_t index = 0;
  for (const std::size_t start : qav::ReferenceLineStarts(text)) {
    if (file.LineNumberAt(start) != ++number) return false;
    if (index < lines.size()) {
      number += std::count(lines[index].begin(), lines[index].end(), '\n');
    }
    ++index;
  }
  return true;
}

std::size_t BlockSize(std::uint8_t pick) {
  if (pick == 255) return std::size_t{1} << 20;
  if (pick < 128) return 1 + pick % 97;
  return 66 + std::size_t{pick - 128u} * 3;
}

// Each byte as one piece of a listing text; the bytes the table does not
// cover stand for themselves.
std::string ListingText(std::string_view bytes) {
  static const std::array<std::string_view, 16> kPieces = {
      " ",
      "   continued ",
      "%",
      "ENTRY.ZIP     12",
      "\r",
      "\r\n",
      "\r",
      "\r\n",
      std::string_view("\0", 1),
      "\n\r",
      "\n",
      "\x1A",
      std::string_view("\r\0\n", 3),
      "                                                                ",
      "x",
      "\r\r"};
  std::string text;
  for (const char byte : bytes) {
    const auto pick = static_cast<unsigned char>(byte);
    if (pick < 128) {
      // 1Ah rarely: it ends the file.
      const std::size_t piece = pick % kPieces.size();
      text += piece == 11 && pick < 112 ? kPieces[0] : kPieces[piece];
    } else {
      text += byte;
    }
    if (text.size() > kMaxText) break;
  }
  return text.substr(0, kMaxText);
}

// Whether every classifier built steps over plain lines of `text` exactly
// as far as the rule read byte by byte: the native ones the processor can
// run, and on x86-64 the 32- and 64-byte ones on portable intrinsics too.
bool EveryClassifierStepsAlike(std::string_view text) {
  const auto step = [&](auto classifier_step) {
    return classifier_step(text.data(), 0, text.size(), {' ', '%'});
  };
  const std::size_t bytewise =
      step(qav::StepOverPlainLinesWith<qav::BytewisePlainChunk>);
  bool alike =
      step(qav::StepOverPlainLinesWith<qav::BaselinePlainChunk>) == bytewise;
#if defined(QAV_AVX2_SCAN)
  if (qav::HostHasAvx2()) {
    alike = alike && step(qav::StepOverPlainLinesAvx2) == bytewise;
  }
#endif
#if defined(QAV_AVX512_SCAN)
  if (qav::HostHasAvx512Bw()) {
    alike = alike && step(qav::StepOverPlainLinesAvx512) == bytewise;
  }
#endif
#if defined(QAV_PORTABLE_SCAN)
  alike = alike && step(qav::StepOverPlainLinesAvx2Portable) == bytewise &&
          step(qav::StepOverPlainLinesAvx512Portable) == bytewise;
#endif
#if defined(QAV_NEON_SCAN)
  if (qav::HostHasNeon()) {
    alike = alike && step(qav::StepOverPlainLinesNeon) == bytewise;
  }
#endif
  return alike;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2 || size > kMaxText) return 0;
  qav::FakeHost host;
  host.read_block_limit = BlockSize(data[0]);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2,
                              size - 2);
  std::string& text = host.files["F"];
  text = data[1] % 2 == 0 ? std::string(rest) : ListingText(rest);
  if (!EveryClassifierStepsAlike(text)) std::abort();
  const std::vector<std::string> expected = qav::ReferenceLines(text);
  if (ReadLines(host) != expected) std::abort();
  std::vector<std::string> expected_heads;
  for (const std::string& line : expected) {
    if (line.empty() || line[0] == ' ' || line[0] == '%') continue;
    expected_heads.push_back(line.substr(0, 21));
  }
  if (ScanHeads(host) != expected_heads) std::abort();
  if (!NumbersEveryLineStart(host, text, expected)) std::abort();
  return 0;
}
