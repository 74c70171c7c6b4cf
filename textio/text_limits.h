// SPDX-License-Identifier: MIT
// Sizes that bound texts and file buffers.
#ifndef QAV_TEXTIO_TEXT_LIMITS_H_
#define QAV_TEXTIO_TEXT_LIMITS_H_

#include <cstddef>

namespace qav {

// The longest text, and so the longest line that can be read.
inline constexpr std::size_t kMaxTextBytes = 32767;

// Bytes read from a file at a time, into a page-aligned buffer.
inline constexpr std::size_t kReadBlockSize = std::size_t{256} * 1024;
inline constexpr std::size_t kReadBufferAlignment = 4096;

// Written bytes held back before they are stored.
inline constexpr std::size_t kWriteBlockSize = std::size_t{64} * 1024;

}  // namespace qav

#endif  // QAV_TEXTIO_TEXT_LIMITS_H_
