// Composing the seven lines of one directory's header: copies of the
// template lines with the titles, the directory's number and description,
// the listing's totals and the date laid over their fields, and the colour
// codes over their slots. Composing reads no clock and writes nothing.
#ifndef QAV_HEADER_HEADER_COMPOSE_H_
#define QAV_HEADER_HEADER_COMPOSE_H_

#include <array>
#include <string>
#include <string_view>

#include "header/header_config.h"
#include "header/header_template.h"
#include "header/listing_totals.h"

namespace qav {

// Line 1 at index 0; each line has its template length.
using HeaderLines = std::array<std::string, kHeaderLineCount>;

// The fixed code that ends line 7, and the mark laid into the right-hand
// ornament of line 5.
inline constexpr std::string_view kResetColourCode = "@X07";
inline constexpr std::string_view kOrnamentMark = "MWZ";

// The header lines of directory `directory` (1-based), showing `totals` and
// `today_text` (the caller passes `DateText` of the host's date). Every line
// keeps its template length, whatever the configured texts hold. REQUIRES: 1 <=
// directory <= config.directories.size().
HeaderLines ComposeHeader(const HeaderConfig& config, int directory,
                          const ListingTotals& totals,
                          std::string_view today_text);

}  // namespace qav

#endif  // QAV_HEADER_HEADER_COMPOSE_H_
