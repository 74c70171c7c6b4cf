// Placing a text into a fixed-width field of a line. Fields are filled from
// the left and cut to their width; an overlay never changes the length of
// the line, so a template line keeps its columns whatever the texts hold.
#ifndef QAV_HEADER_FIELD_OVERLAY_H_
#define QAV_HEADER_FIELD_OVERLAY_H_

#include <string>
#include <string_view>

namespace qav {

// Copies the first min(width, text length, line length - start_column + 1)
// bytes of `text` over `line` from `start_column` (1-based); the rest of the
// field keeps what the line held. A width of 0 or less copies nothing.
// Raises 5 "Illegal function call" when `start_column` lies before column 1
// or past the end of the line.
void OverlayField(std::string& line, int start_column, int width,
                  std::string_view text);

}  // namespace qav

#endif  // QAV_HEADER_FIELD_OVERLAY_H_
