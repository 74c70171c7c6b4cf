// The page-aligned block that a file being read is read into. One is kept
// for the whole run and handed from file to file, so reading many small
// files costs no fresh memory for each.
#ifndef QAV_TEXTIO_READ_BUFFER_H_
#define QAV_TEXTIO_READ_BUFFER_H_

#include <cstddef>
#include <memory>

namespace qav {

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

}  // namespace qav

#endif  // QAV_TEXTIO_READ_BUFFER_H_
