// A file open for reading lines. Bytes come from the host in large blocks
// into one page-aligned buffer, so memory stays flat however long the file.
// The line rules: CR or CR LF ends a line; an LF alone is data, and so is a
// CR right after such an LF; NUL is dropped; 1Ah or the physical end ends
// the file.
#ifndef QAV_TEXTIO_INPUT_FILE_H_
#define QAV_TEXTIO_INPUT_FILE_H_

#include <cstddef>
#include <span>
#include <string>

#include "platform/host.h"

namespace qav {

class InputFile final {
 public:
  // Takes over `file`. Raises 7 "Out of memory" when no buffer can be had.
  InputFile(Host& host, HostFile file);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // True when no further byte can be read: the physical end, or a 1Ah next.
  // Once true it stays true. Raises the host's read failure.
  bool AtEnd();

  // The next line, without its line end. Raises 62 "Input past end of file"
  // at the end and 14 "Out of string space" for a line over the text room.
  std::string ReadLine();

  // Reads the next line as `ReadLine` does but keeps only its first
  // head.size() bytes, copied into `head`; gives the whole line's length.
  std::size_t ReadLineHead(std::span<char> head);

  // Closes the file; raises the host's close failure.
  void Close();

 private:
  // Reads the next line into `sink`; gives its length.
  template <typename Sink>
  std::size_t ReadLineInto(Sink& sink);
  void TakeLfAfterCr();
  bool Fill();

  Host& host_;
  HostFile file_;
  bool open_ = true;
  char* buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool physical_end_ = false;
  bool end_mark_ = false;
};

}  // namespace qav

#endif  // QAV_TEXTIO_INPUT_FILE_H_
