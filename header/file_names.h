// The names of a directory's listing file and header file: the configured
// path prefix, "DIR" and the directory's number, joined with nothing
// between them; the header adds ".HED".
#ifndef QAV_HEADER_FILE_NAMES_H_
#define QAV_HEADER_FILE_NAMES_H_

#include <string>

#include "header/header_config.h"

namespace qav {

// `ListingPath` + "DIR" + number text of `directory`: "C:\FILES\DIR12".
// REQUIRES: 1 <= directory <= config.directories.size().
std::string ListingFileName(const HeaderConfig& config, int directory);

// `ListingFileName` + ".HED".
std::string HeaderFileName(const HeaderConfig& config, int directory);

}  // namespace qav

#endif  // QAV_HEADER_FILE_NAMES_H_
