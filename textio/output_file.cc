// SPDX-License-Identifier: MIT
#include "textio/output_file.h"

#include <utility>

#include "textio/text_limits.h"

namespace qav {

OutputFile::OutputFile(Host& host, HostFile file) : host_(host), file_(file) {
  held_.reserve(kWriteBlockSize);
}

OutputFile::~OutputFile() {
  if (open_) host_.Release(file_);
}

void OutputFile::Write(std::string_view bytes) {
  if (held_.size() + bytes.size() > kWriteBlockSize) Store();
  held_.append(bytes);
  if (held_.size() >= kWriteBlockSize) Store();
}

void OutputFile::Store() {
  // Bytes handed over are no longer held, whether or not the disk takes
  // them, so a failed store is reported once and not again at closing.
  const std::string bytes = std::exchange(held_, {});
  held_.reserve(kWriteBlockSize);
  if (!cut_) {
    cut_ = true;
    host_.CutToZeroLength(file_);
  }
  if (!bytes.empty()) host_.StoreBlock(file_, bytes.data(), bytes.size());
}

void OutputFile::Close() {
  Store();
  open_ = false;
  host_.Close(file_);
}

}  // namespace qav
