#include "textio/read_buffer.h"

#include <new>

#include "failure/failure.h"
#include "textio/text_limits.h"

namespace qav {
namespace {

constexpr std::align_val_t kAlignment{kReadBufferAlignment};

}  // namespace

ReadBuffer::ReadBuffer()
    : bytes_(static_cast<char*>(
          ::operator new(kReadBlockSize, kAlignment, std::nothrow))) {
  if (bytes_ == nullptr) RaiseFailure(FailureNumber::kOutOfMemory);
}

ReadBuffer::~ReadBuffer() { ::operator delete(bytes_, kAlignment); }

}  // namespace qav
