// SPDX-License-Identifier: MIT
// A file open for writing. Written bytes are held back and stored in
// blocks; an existing file is cut to zero length in place when the first
// bytes are stored, at the latest when it is closed, so that after closing
// it holds exactly the bytes written since it was opened.
#ifndef QAV_TEXTIO_OUTPUT_FILE_H_
#define QAV_TEXTIO_OUTPUT_FILE_H_

#include <string>
#include <string_view>

#include "platform/host.h"

namespace qav {

class OutputFile final {
 public:
  // Takes over `file`, opened for writing.
  OutputFile(Host& host, HostFile file);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes `bytes` unchanged. Raises a store failure (61 "Disk full", ...).
  void Write(std::string_view bytes);

  // Stores what is held back and closes the file. The file is closed even
  // when storing raises; it then holds the bytes stored before.
  void Close();

 private:
  void Store();

  Host& host_;
  HostFile file_;
  bool open_ = true;
  bool cut_ = false;
  std::string held_;
};

}  // namespace qav

#endif  // QAV_TEXTIO_OUTPUT_FILE_H_
