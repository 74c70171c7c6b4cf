// Writing a composed header to its file DIR<n>.HED, with the console line
// that tells the user which header is being written.
#ifndef QAV_HEADER_HEADER_WRITER_H_
#define QAV_HEADER_HEADER_WRITER_H_

#include <string_view>

#include "header/header_compose.h"
#include "header/header_config.h"
#include "textio/console.h"
#include "textio/line_files.h"

namespace qav {

inline constexpr std::string_view kCreatingLine = "Creating & Updating  ";

// Opens the header file of `directory` (creating it, or emptying it when
// the first bytes are stored), shows "Creating & Updating  " and its name,
// writes lines 1 to 6 each with CR LF and line 7 without, and closes it.
// Raises what opening, writing or closing reports (76, 75, 67, 61, ...);
// no console line is shown for a file that cannot be opened.
void WriteHeader(LineFiles& files, Console& console, const HeaderConfig& config,
                 int directory, const HeaderLines& lines);

}  // namespace qav

#endif  // QAV_HEADER_HEADER_WRITER_H_
