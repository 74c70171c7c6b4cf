// Built with 32-byte vector instructions enabled; called only on a
// processor that has them.
#include "platform/plain_chunk_avx2.h"
#include "textio/plain_lines.h"

namespace qav {

std::size_t StepOverPlainLinesAvx2(const char* bytes, std::size_t line_start,
                                   std::size_t filled,
                                   PassedOverLines passed_over) {
  return StepOverPlainLinesWith<Avx2PlainChunk>(bytes, line_start, filled,
                                                passed_over);
}

}  // namespace qav
