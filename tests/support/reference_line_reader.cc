// SPDX-License-Identifier: MIT
// FOR TESTING ONLY: see the header.
#include "tests/support/reference_line_reader.h"

#include <algorithm>

namespace qav {
namespace {

class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  bool AtEnd() {
    if (!end_mark_ && (at_ == bytes_.size() || bytes_[at_] == '\x1A')) {
      end_mark_ = true;
    }
    return end_mark_;
  }

  std::size_t offset() const { return at_; }

  std::string ReadLine() {
    std::string line;
    bool after_stray_lf = false;
    while (at_ < bytes_.size()) {
      const char byte = bytes_[at_];
      if (byte == '\x1A') break;
      ++at_;
      if (byte == '\0') continue;
      if (byte == '\r' && !after_stray_lf) {
        if (at_ < bytes_.size() && bytes_[at_] == '\n') ++at_;
        return line;
      }
      line += byte;
      after_stray_lf = byte == '\n';
    }
    end_mark_ = true;
    return line;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool end_mark_ = false;
};

}  // namespace

std::vector<std::size_t> ReferenceLineStarts(std::string_view bytes) {
  ByteReader reader(bytes);
  std::vector<std::size_t> starts;
  while (!reader.AtEnd()) {
    starts.push_back(reader.offset());
    reader.ReadLine();
  }
  return starts;
}

std::vector<std::string> ReferenceLines(std::string_view bytes) {
  ByteReader reader(bytes);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  return lines;
}

std::vector<std::int64_t> EditorLineNumbers(
    const std::vector<std::string>& lines) {
  std::vector<std::int64_t> numbers;
  std::int64_t next = 1;
  for (const std::string& line : lines) {
    numbers.push_back(next);
    next += 1 + std::count(line.begin(), line.end(), '\n');
  }
  return numbers;
}

}  // namespace qav
