// Scanning a file's lines for the few that matter. Most lines of a large
// listing are passed over (continuation lines), so runs of them are stepped
// over in the buffer directly; every other line goes through the reader.
#include "textio/input_file.h"
#include "textio/line_sinks.h"
#include "textio/plain_lines.h"

namespace qav {
namespace {

bool IsPassedOver(char first, PassedOverLines passed_over) {
  return first == passed_over.first_byte ||
         first == passed_over.other_first_byte;
}

}  // namespace

void InputFile::ScanLines(std::span<char> head, PassedOverLines passed_over,
                          const LineHeadVisitor& visit) {
  for (;;) {
    position_ = StepOverPlainLines(buffer_, position_, filled_, passed_over);
    if (AtEnd()) return;
    HeadSink sink{head};
    const std::size_t length = ReadLineInto(sink);
    const std::string_view line_head(head.data(), sink.kept);
    if (length != 0 && !IsPassedOver(line_head.front(), passed_over)) {
      visit(line_head, length);
    }
  }
}

}  // namespace qav
