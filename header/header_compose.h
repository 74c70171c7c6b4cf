// SPDX-License-Identifier: MIT
// One directory's header: composing its seven lines (copies of the template
// lines with the titles, the directory's number and description, the
// listing's totals and the date laid over their fields, and the colour codes
// over their slots, all by one layout table), and writing them to the header
// file. Composing reads no clock and writes nothing.
#ifndef QAV_HEADER_HEADER_COMPOSE_H_
#define QAV_HEADER_HEADER_COMPOSE_H_

#include <array>
#include <string>
#include <string_view>

#include "header/config_file.h"
#include "header/directory_plan.h"
#include "header/header_template.h"
#include "textio/console.h"
#include "textio/line_files.h"

namespace qav {

// Line 1 at index 0; each line has its template length.
using HeaderLines = std::array<std::string, kHeaderLineCount>;

// The fixed code that ends line 7, and the mark laid into the right-hand
// ornament of line 5.
inline constexpr std::string_view kResetColourCode = "@X07";
inline constexpr std::string_view kOrnamentMark = "MWZ";

// The header lines of directory `directory` (1-based) as `plan` lays them
// out, showing the plan's field texts and `today_text` (the caller passes
// `DateText` of the host's date). Every line keeps its template length,
// whatever the configured texts hold. REQUIRES: 1 <= directory <=
// config.directories.size().
HeaderLines ComposeHeader(const HeaderConfig& config, int directory,
                          const DirectoryPlan& plan,
                          std::string_view today_text);

inline constexpr std::string_view kCreatingLine = "Creating & Updating  ";

// The role a header file's failures name ("header DIR1.HED: ...").
inline constexpr std::string_view kHeaderRole = "header";

// Opens the header file of `directory` (creating it, or emptying it when
// the first bytes are stored), shows "Creating & Updating  " and its name,
// writes lines 1 to 6 each with CR LF and line 7 without, and closes it.
// Raises what opening, writing or closing reports (76, 75, 67, 61, ...);
// no console line is shown for a file that cannot be opened.
void WriteHeader(LineFiles& files, Console& console, const HeaderConfig& config,
                 int directory, const HeaderLines& lines);

}  // namespace qav

#endif  // QAV_HEADER_HEADER_COMPOSE_H_
