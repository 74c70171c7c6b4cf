#include "textio/plain_lines.h"

#include "platform/cpu_features.h"

namespace qav {

std::size_t StepOverPlainLines(const char* bytes, std::size_t line_start,
                               std::size_t filled,
                               PassedOverLines passed_over) {
  static const bool kWide = HostHasAvx2();
  if (kWide) {
    return StepOverPlainLinesAvx2(bytes, line_start, filled, passed_over);
  }
  return StepOverPlainLinesWith<BaselinePlainChunk>(bytes, line_start, filled,
                                                    passed_over);
}

}  // namespace qav
