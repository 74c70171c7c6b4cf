// SPDX-License-Identifier: MIT
// A file open for reading lines. Bytes come from the host in large blocks
// into one page-aligned read buffer, so memory stays flat however long the
// file. The line rules: CR or CR LF ends a line; an LF alone is data, and so
// is a CR right after such an LF; NUL is dropped; 1Ah or the physical end
// ends the file.
#ifndef QAV_TEXTIO_INPUT_FILE_H_
#define QAV_TEXTIO_INPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "failure/failure_scope.h"
#include "platform/host.h"
#include "textio/line_scan.h"
#include "textio/text_limits.h"

namespace qav {

// The page-aligned block that a file being read is read into. One is kept
// for the whole run and handed from file to file, so reading many small
// files costs no fresh memory for each.
class ReadBuffer final {
 public:
  // Raises 7 "Out of memory" when no block can be had.
  ReadBuffer();
  ~ReadBuffer();
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;

  // kReadBlockSize bytes.
  char* data() { return bytes_; }

 private:
  char* bytes_;
};

// How a file's first bytes show it written in UTF-16, two bytes a
// character, which a run reads byte by byte (dropping the NUL bytes of its
// ASCII characters).
enum class Utf16Form : std::uint8_t {
  kNone,
  kLittleEndian,  // FF FE first, or text with a NUL after each ASCII byte
  kBigEndian,     // FE FF first, or text with a NUL before each ASCII byte
};

// The UTF-16 form that `first_bytes`, the start of a file, shows: its byte
// order mark, or, without one, a NUL byte in the same place of each of at
// least three quarters of its first 256 pairs of bytes, of which there are
// at least 4, with the other byte not NUL.
Utf16Form Utf16FormOf(std::string_view first_bytes);

// Whether `first_bytes` begins with a UTF-16 byte order mark.
bool HasUtf16ByteOrderMark(std::string_view first_bytes);

// What reading a file has met of the signs that it was written otherwise
// than a run reads it. Only the line reader's slower paths and the first
// block read set them, so keeping them costs the plain lines nothing.
struct InputSigns {
  std::uint64_t lone_lf_bytes = 0;     // LF bytes read as line text
  bool byte_order_mark = false;        // the file begins with EF BB BF
  Utf16Form utf16 = Utf16Form::kNone;  // its first block is UTF-16
  bool utf16_byte_order_mark = false;  // ... which begins with its mark
  bool end_mark_byte = false;          // a 1Ah ended it
  std::uint64_t end_mark_offset = 0;   // where that 1Ah stands
};

// The UTF-8 byte order mark.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class InputFile final {
 public:
  // Takes over `file`, reading it into `buffer`.
  InputFile(Host& host, HostFile file, std::unique_ptr<ReadBuffer> buffer);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // True when no further byte can be read: the physical end, or a 1Ah next.
  // Once true it stays true. Raises the host's read failure.
  bool AtEnd();

  // The next line, without its line end. Raises 62 "Input past end of file"
  // at the end and 14 "Out of string space" for a line over the text room.
  std::string ReadLine();

  // Reads every line to the end of the file, by the rules and with the
  // failures of `ReadLine`, and calls `visit` with the head of each line
  // that is not passed over. Runs of passed-over lines in plain text (CR or
  // CR LF line ends, NUL bytes inside) are stepped over a block of bytes at
  // a time.
  // `visit(std::string_view head)` is called directly, with the first bytes
  // of the line, at most the head's size: in the read buffer or in `head`,
  // valid until `visit` returns.
  template <typename Visit>
  void ScanLines(std::span<char> head, PassedOverLines passed_over,
                 Visit&& visit) {
    const LineInFailure in_failure(*this);
    for (;;) {
      std::string_view line;
      if (!TakePlainLine(line) && !StepOverRun(passed_over)) {
        if (!ReadHead(head, line)) return;
      }
      if (line.empty()) continue;
      if (IsPassedOver(line.front(), passed_over)) {
        StepOverRun(passed_over);
      } else {
        visit(line.substr(0, head.size()));
      }
    }
  }

  // The number of the line that starts at byte `offset` of the file, from
  // 1, as an editor and `wc -l` count lines: 1 plus the line ends before it
  // by the line rules and the LF bytes inside lines, each of which ends a
  // line there; counted by reading the file again, for a diagnostic; 0 when
  // it cannot be read again. The
  // count goes on from the last call's offset when `offset` is not before
  // it, so that calls at increasing offsets read the file once in all.
  std::int64_t LineNumberAt(std::uint64_t offset) noexcept;

  // What reading has met so far.
  const InputSigns& signs() const { return signs_; }

  // After a 1Ah ended the file: the lines after it that a run does not
  // read, as an editor counts them (the rest of the 1Ah's own line first),
  // leaving out those that hold nothing but NUL and 1Ah bytes; read again
  // from the file, for a warning. 0 without such a 1Ah, for a 1Ah that was
  // the last byte of a short read (the end of a regular file), or when the
  // file cannot be read again.
  std::int64_t LinesAfterEndMark() noexcept;

  // Closes the file; raises the host's close failure.
  void Close();

  // Gives back the read buffer, for the next file. REQUIRES: closed.
  std::unique_ptr<ReadBuffer> TakeBuffer() { return std::move(block_); }

 private:
  // Reads the next line into `sink`; gives its length.
  template <typename Sink>
  std::size_t ReadLineInto(Sink& sink);
  void TakeLfAfterCr();
  bool Fill();
  void MarkEndByte();
  // Counts line ends across blocks of a file as an editor shows them: CR
  // or CR LF ends a line, but not a CR right after an LF that is data (or
  // a run of such LFs, NUL bytes between them dropped), and an LF that is
  // data ends one too.
  class LineEndCounter final {
   public:
    void Count(const char* bytes, std::size_t size);
    std::int64_t line_ends() const { return line_ends_; }

   private:
    void Step(char c);

    std::int64_t line_ends_ = 0;
    bool after_stray_lf_ = false;
    bool after_line_end_cr_ = false;
  };
  // While a line is read or visited, a failure of its content names its
  // line. A refusal of the host is a failure of the file, not of a line.
  class LineInFailure final : public FailureScope {
   public:
    explicit LineInFailure(InputFile& file) : file_(file) {}
    void AddTo(FailureNumber number, FailureContext& context) const override;

   private:
    InputFile& file_;
  };

  // A line that lies whole in the buffer, holds only plain text and ends in
  // CR, with the byte after the CR in the buffer too, reads the same by
  // every line rule: it is the bytes before the CR. Such a line is taken in
  // place: given in `line`, the position moved past its line end. False,
  // moving nothing, for any other line.
  bool TakePlainLine(std::string_view& line) {
    const char* begin = buffer_ + position_;
    const char* limit = buffer_ + filled_;
    const char* stop = FindLineByte(begin, limit);
    const auto length = static_cast<std::size_t>(stop - begin);
    if (limit - stop < 2 || *stop != kCr || length > kMaxTextBytes) {
      return false;
    }
    line_start_ = block_start_ + position_;
    position_ = StartAfterLineEnd(buffer_, position_ + length);
    line = std::string_view(begin, length);
    return true;
  }
  // Steps over the plain passed-over lines from the position on, a block of
  // bytes at a time (continuation lines come in runs). False when there is
  // none there.
  bool StepOverRun(PassedOverLines passed_over) {
    if (position_ == filled_ ||
        !IsPassedOver(buffer_[position_], passed_over)) {
      return false;
    }
    const std::size_t after =
        StepOverPlainLines(buffer_, position_, filled_, passed_over);
    const bool stepped = after != position_;
    position_ = after;
    return stepped;
  }
  // Reads the next line through the reader, its first bytes into `head`,
  // and gives them in `line` (empty for an empty line); false at the end of
  // the file.
  bool ReadHead(std::span<char> head, std::string_view& line);

  Host& host_;
  HostFile file_;
  bool open_ = true;
  std::unique_ptr<ReadBuffer> block_;
  char* buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  // The file offsets of buffer_[0] and of the start of the line being read.
  std::uint64_t block_start_ = 0;
  std::uint64_t line_start_ = 0;
  bool physical_end_ = false;
  bool end_mark_ = false;
  InputSigns signs_;
  // The line ends counted by `LineNumberAt` before file offset
  // `counted_to_`.
  LineEndCounter counted_;
  std::uint64_t counted_to_ = 0;
};

}  // namespace qav

#endif  // QAV_TEXTIO_INPUT_FILE_H_
