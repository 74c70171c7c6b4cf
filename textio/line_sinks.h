// Where the line reader puts the bytes of a line: a whole string, or only
// the first bytes of the line. Internal to the input file.
#ifndef QAV_TEXTIO_LINE_SINKS_H_
#define QAV_TEXTIO_LINE_SINKS_H_

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>

namespace qav {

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

}  // namespace qav

#endif  // QAV_TEXTIO_LINE_SINKS_H_
