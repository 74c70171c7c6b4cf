// Stepping over plain passed-over lines a chunk of bytes at a time. A line
// that ends in CR LF and holds no NUL, LF, CR or 1Ah reads the same by every
// line rule; when its first byte marks it as passed over (or it is empty),
// nothing of it is needed but the check that it fits the text room.
#ifndef QAV_TEXTIO_PLAIN_LINES_H_
#define QAV_TEXTIO_PLAIN_LINES_H_

#include <bit>
#include <cstddef>

#include "platform/plain_chunk.h"
#include "textio/input_file.h"
#include "textio/text_limits.h"

namespace qav {

// The start of the first line at or after `line_start` (a line start in
// bytes[0, filled)) that is not certainly a plain passed-over line: the
// line reader must read it. Chooses the widest vector instructions the
// processor has.
std::size_t StepOverPlainLines(const char* bytes, std::size_t line_start,
                               std::size_t filled, PassedOverLines passed_over);

// `StepOverPlainLines` with the 32-byte vector classifier.
std::size_t StepOverPlainLinesAvx2(const char* bytes, std::size_t line_start,
                                   std::size_t filled,
                                   PassedOverLines passed_over);

// The start of the line that holds byte `at`, all bytes of
// [line_start, at) being plain CR LF text: the byte after the last LF.
inline std::size_t StartOfLineHolding(const char* bytes, std::size_t line_start,
                                      std::size_t at) {
  while (at > line_start && bytes[at - 1] != '\n') --at;
  return at;
}

// A plain line longer than the text room spans at least this many whole
// chunks without a CR; the line reader then reads it and tells.
inline constexpr int kChunksWithoutLineEnd =
    static_cast<int>(kMaxTextBytes / kPlainChunkBytes) - 1;

// The loop itself, for a `Classifier` of platform/plain_chunk.h.
template <typename Classifier>
inline std::size_t StepOverPlainLinesWith(const char* bytes,
                                          std::size_t line_start,
                                          std::size_t filled,
                                          PassedOverLines passed_over) {
  const char a = passed_over.first_byte;
  const char b = passed_over.other_first_byte;
  if (line_start >= filled) return line_start;
  const char first = bytes[line_start];
  if (first != a && first != b) return line_start;
  int chunks_without_cr = 0;
  std::size_t chunk = line_start;
  for (; chunk + kPlainChunkBytes + kPlainChunkLookahead <= filled;
       chunk += kPlainChunkBytes) {
    const PlainChunk c = Classifier::Classify(bytes + chunk, a, b);
    if (c.breaks != 0) {
      const std::size_t at =
          chunk + static_cast<std::size_t>(std::countr_zero(c.breaks));
      // A break at a CR LF can only be the next line's first byte: the line
      // that ends there is plain, and the reader starts with the next one.
      if (bytes[at] == '\r' && bytes[at + 1] == '\n') return at + 2;
      return StartOfLineHolding(bytes, line_start, at);
    }
    chunks_without_cr = c.has_cr ? 0 : chunks_without_cr + 1;
    if (chunks_without_cr >= kChunksWithoutLineEnd) break;
  }
  return StartOfLineHolding(bytes, line_start, chunk);
}

}  // namespace qav

#endif  // QAV_TEXTIO_PLAIN_LINES_H_
