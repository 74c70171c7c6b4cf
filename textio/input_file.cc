#include "textio/input_file.h"

#include <algorithm>
#include <new>
#include <utility>

#include "failure/failure.h"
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

}  // namespace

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
  filled_ = host_.ReadBlock(file_, buffer_, kReadBlockSize);
  position_ = 0;
  physical_end_ = filled_ == 0;
  return !physical_end_;
}

bool InputFile::AtEnd() {
  if (end_mark_) return true;
  // At the physical end, or before a 1Ah.
  end_mark_ =
      (position_ == filled_ && !Fill()) || buffer_[position_] == kEndOfFileMark;
  return end_mark_;
}

void InputFile::TakeLfAfterCr() {
  if (position_ == filled_ && !Fill()) return;
  if (buffer_[position_] == kLf) ++position_;
}

template <typename Sink>
std::size_t InputFile::ReadLineInto(Sink& sink) {
  if (AtEnd()) RaiseFailure(FailureNumber::kInputPastEndOfFile);
  std::size_t length = 0;
  bool after_stray_lf = false;
  const auto take = [&](const char* bytes, std::size_t count) {
    length += count;
    if (length > kMaxTextBytes) RaiseFailure(FailureNumber::kOutOfStringSpace);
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
      case kNul:
        break;
      case kLf:
        take(stop, 1);
        after_stray_lf = true;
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
        end_mark_ = true;
        return length;
    }
  }
  end_mark_ = true;
  return length;
}

std::string InputFile::ReadLine() {
  std::string line;
  StringSink sink{line};
  ReadLineInto(sink);
  return line;
}

// Most lines of a large listing are passed over (continuation lines), so
// runs of them are stepped over in the buffer directly; every other line
// goes through the reader.
void InputFile::ScanLines(std::span<char> head, PassedOverLines passed_over,
                          const LineHeadVisitor& visit) {
  for (;;) {
    position_ = StepOverPlainLines(buffer_, position_, filled_, passed_over);
    if (AtEnd()) return;
    HeadSink sink{head};
    const std::size_t length = ReadLineInto(sink);
    const std::string_view line_head(head.data(), sink.kept);
    if (length != 0 && !IsPassedOver(line_head.front(), passed_over)) {
      visit(line_head);
    }
  }
}

}  // namespace qav
