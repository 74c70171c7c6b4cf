// SPDX-License-Identifier: MIT
#include "textio/input_file.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "failure/failure.h"
#include "failure/failure_scope.h"
#include "textio/text_limits.h"

namespace qav {
namespace {

constexpr std::align_val_t kAlignment{kReadBufferAlignment};

// Where the line reader puts the bytes of a line: a whole string, or only
// the first bytes of the line.
struct StringSink {
  std::string& line;
  void Append(const char* bytes, std::size_t count) {
    line.append(bytes, count);
  }
};

struct HeadSink {
  std::span<char> head;
  std::size_t kept = 0;
  void Append(const char* bytes, std::size_t count) {
    const std::size_t take = std::min(count, head.size() - kept);
    std::copy_n(bytes, take, head.data() + kept);
    kept += take;
  }
};

// The index after the run of NUL bytes that begins at bytes[at].
std::size_t NulRunEnd(const char* bytes, std::size_t at, std::size_t size) {
  return static_cast<std::size_t>(SkipNulRun(bytes + at, bytes + size) - bytes);
}

// `holds_lf`: the line holds an LF, which a line end of LF alone leaves in
// it; a file of such line ends is one long line, and the reason says so.
[[noreturn, gnu::cold]] void RaiseLineTooLong(bool holds_lf) {
  std::string reason =
      "line longer than " + std::to_string(kMaxTextBytes) + " bytes";
  if (holds_lf) {
    reason +=
        ": its lines end in LF alone, so they are read as one; write CR LF "
        "line ends (qav40 --check names the command)";
  }
  RaiseFailure(FailureNumber::kOutOfStringSpace, reason);
}

}  // namespace

bool HasUtf16ByteOrderMark(std::string_view first_bytes) {
  return first_bytes.starts_with("\xFF\xFE") ||
         first_bytes.starts_with("\xFE\xFF");
}

Utf16Form Utf16FormOf(std::string_view first_bytes) {
  if (first_bytes.starts_with("\xFF\xFE")) return Utf16Form::kLittleEndian;
  if (first_bytes.starts_with("\xFE\xFF")) return Utf16Form::kBigEndian;
  constexpr std::size_t kPairsLookedAt = 256;
  constexpr std::size_t kLeastPairs = 4;
  const std::size_t pairs = std::min(first_bytes.size() / 2, kPairsLookedAt);
  if (pairs < kLeastPairs) return Utf16Form::kNone;
  std::size_t nul_second = 0;
  std::size_t nul_first = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    const bool first_nul = first_bytes[2 * i] == kNul;
    const bool second_nul = first_bytes[2 * i + 1] == kNul;
    if (second_nul && !first_nul) ++nul_second;
    if (first_nul && !second_nul) ++nul_first;
  }
  if (4 * nul_second >= 3 * pairs) return Utf16Form::kLittleEndian;
  if (4 * nul_first >= 3 * pairs) return Utf16Form::kBigEndian;
  return Utf16Form::kNone;
}

void InputFile::LineInFailure::AddTo(FailureNumber /*number*/,
                                     FailureContext& context) const {
  if (context.error_number != 0 || context.line != 0) return;
  context.line = file_.LineNumberAt(file_.line_start_);
}

void InputFile::LineEndCounter::Count(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    Step(bytes[i]);
    // The NUL bytes after a NUL change nothing.
    if (bytes[i] == kNul) i = NulRunEnd(bytes, i, size) - 1;
  }
}

void InputFile::LineEndCounter::Step(char c) {
  if (after_line_end_cr_) {
    after_line_end_cr_ = false;
    if (c == kLf) return;  // taken with its CR
  }
  if (c == kNul) return;
  if (c == kLf) {
    ++line_ends_;
    after_stray_lf_ = true;
    return;
  }
  if (c == kCr && !after_stray_lf_) {
    ++line_ends_;
    after_line_end_cr_ = true;
  }
  after_stray_lf_ = false;
}

std::int64_t InputFile::LineNumberAt(std::uint64_t offset) noexcept {
  if (offset < counted_to_) {
    counted_ = LineEndCounter();
    counted_to_ = 0;
  }
  constexpr std::size_t kCountBlock = std::size_t{16} * 1024;
  char block[kCountBlock];
  while (counted_to_ < offset) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(kCountBlock, offset - counted_to_));
    const std::size_t got = host_.ReadBlockAt(file_, counted_to_, block, want);
    if (got == 0) return 0;
    counted_.Count(block, got);
    counted_to_ += got;
  }
  return counted_.line_ends() + 1;
}

ReadBuffer::ReadBuffer()
    : bytes_(static_cast<char*>(
          ::operator new(kReadBlockSize, kAlignment, std::nothrow))) {
  if (bytes_ == nullptr) RaiseFailure(FailureNumber::kOutOfMemory);
}

ReadBuffer::~ReadBuffer() { ::operator delete(bytes_, kAlignment); }

InputFile::InputFile(Host& host, HostFile file,
                     std::unique_ptr<ReadBuffer> buffer)
    : host_(host),
      file_(file),
      block_(std::move(buffer)),
      buffer_(block_->data()) {}

InputFile::~InputFile() {
  if (open_) host_.Release(file_);
}

void InputFile::Close() {
  open_ = false;
  host_.Close(file_);
}

bool InputFile::Fill() {
  if (physical_end_) return false;
  const bool first = block_start_ == 0 && filled_ == 0;
  block_start_ += filled_;
  filled_ = host_.ReadBlock(file_, buffer_, kReadBlockSize);
  position_ = 0;
  physical_end_ = filled_ == 0;
  if (first) {
    const std::string_view start(buffer_, filled_);
    signs_.byte_order_mark = start.starts_with(kByteOrderMark);
    signs_.utf16 = Utf16FormOf(start);
    signs_.utf16_byte_order_mark = HasUtf16ByteOrderMark(start);
  }
  return !physical_end_;
}

void InputFile::MarkEndByte() {
  end_mark_ = true;
  signs_.end_mark_byte = true;
  signs_.end_mark_offset = block_start_ + position_;
}

bool InputFile::AtEnd() {
  if (end_mark_) return true;
  // At the physical end, or before a 1Ah.
  if (position_ == filled_ && !Fill()) {
    end_mark_ = true;
  } else if (buffer_[position_] == kEndOfFileMark) {
    MarkEndByte();
  }
  return end_mark_;
}

std::int64_t InputFile::LinesAfterEndMark() noexcept {
  if (!signs_.end_mark_byte) return 0;
  // A 1Ah that a short read ended with is the file's last byte: a DOS
  // editor's end mark, with nothing after it to look for.
  if (signs_.end_mark_offset + 1 == block_start_ + filled_ &&
      filled_ < kReadBlockSize) {
    return 0;
  }
  constexpr std::size_t kCountBlock = std::size_t{16} * 1024;
  char block[kCountBlock];
  std::int64_t lines = 0;
  bool holds_text = false;  // the line under way holds a byte of text
  bool after_cr = false;
  for (std::uint64_t at = signs_.end_mark_offset + 1;;) {
    const std::size_t got = host_.ReadBlockAt(file_, at, block, kCountBlock);
    if (got == 0) break;
    for (std::size_t i = 0; i < got; ++i) {
      const char c = block[i];
      const bool lf_of_cr_lf = after_cr && c == kLf;
      after_cr = c == kCr;
      if (c == kCr || c == kLf) {
        if (!lf_of_cr_lf && holds_text) ++lines;
        if (!lf_of_cr_lf) holds_text = false;
      } else if (c == kNul) {
        i = NulRunEnd(block, i, got) - 1;
      } else if (c != kEndOfFileMark) {
        holds_text = true;
      }
    }
    at += got;
  }
  return holds_text ? lines + 1 : lines;
}

void InputFile::TakeLfAfterCr() {
  if (position_ == filled_ && !Fill()) return;
  if (buffer_[position_] == kLf) ++position_;
}

template <typename Sink>
std::size_t InputFile::ReadLineInto(Sink& sink) {
  if (AtEnd()) RaiseFailure(FailureNumber::kInputPastEndOfFile);
  line_start_ = block_start_ + position_;
  std::size_t length = 0;
  bool after_stray_lf = false;
  bool holds_lf = false;
  const auto take = [&](const char* bytes, std::size_t count) {
    length += count;
    if (length > kMaxTextBytes) RaiseLineTooLong(holds_lf);
    sink.Append(bytes, count);
  };
  for (;;) {
    if (position_ == filled_ && !Fill()) break;  // the physical end
    const char* begin = buffer_ + position_;
    const char* limit = buffer_ + filled_;
    const char* stop = FindLineByte(begin, limit);
    if (stop != begin) {
      take(begin, static_cast<std::size_t>(stop - begin));
      after_stray_lf = false;
      position_ += static_cast<std::size_t>(stop - begin);
      if (stop == limit) continue;
    }
    ++position_;
    switch (*stop) {
      case kNul:  // dropped, with the rest of its run
        position_ = NulRunEnd(buffer_, position_ - 1, filled_);
        break;
      case kLf:
        holds_lf = true;
        take(stop, 1);
        after_stray_lf = true;
        ++signs_.lone_lf_bytes;
        break;
      case kCr:
        if (!after_stray_lf) {
          TakeLfAfterCr();
          return length;
        }
        take(stop, 1);
        after_stray_lf = false;
        break;
      default:  // 1Ah: ends the line and the file; it is never taken
        --position_;
        MarkEndByte();
        return length;
    }
  }
  end_mark_ = true;
  return length;
}

std::string InputFile::ReadLine() {
  const LineInFailure in_failure(*this);
  std::string line;
  StringSink sink{line};
  ReadLineInto(sink);
  return line;
}

bool InputFile::ReadHead(std::span<char> head, std::string_view& line) {
  if (AtEnd()) return false;
  HeadSink sink{head};
  const std::size_t length = ReadLineInto(sink);
  // An empty line gives an empty head.
  line = std::string_view(head.data(), length == 0 ? 0 : sink.kept);
  return true;
}

}  // namespace qav
