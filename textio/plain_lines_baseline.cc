// For processors without 32-byte vector instructions: the wide version is
// the baseline one, and it is never chosen.
#include "textio/plain_lines.h"

namespace qav {

std::size_t StepOverPlainLinesAvx2(const char* bytes, std::size_t line_start,
                                   std::size_t filled,
                                   PassedOverLines passed_over) {
  return StepOverPlainLinesWith<BaselinePlainChunk>(bytes, line_start, filled,
                                                    passed_over);
}

}  // namespace qav
