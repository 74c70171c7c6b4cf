// SPDX-License-Identifier: MIT
// What a run does for one directory before it writes anything: the names of
// its listing and header, the listing's totals, and the texts the header's
// number fields show. The run and the dry run both plan with it.
#ifndef QAV_HEADER_DIRECTORY_PLAN_H_
#define QAV_HEADER_DIRECTORY_PLAN_H_

#include <string>

#include "header/config_file.h"
#include "header/listing_scan.h"
#include "header/number_fields.h"
#include "textio/line_files.h"

namespace qav {

struct DirectoryPlan {
  std::string listing_name;
  std::string header_name;
  ListingTotals totals;
  std::string file_count_field;      // `FileCountField` of the entries
  FittedByteTotal byte_total_field;  // `FitByteTotal` of the bytes
  ListingSigns signs;                // what the scan met of the traps
};

// The plan of `directory` for listing totals `totals` already known.
// REQUIRES: 1 <= directory <= config.directories.size().
DirectoryPlan PlanOfTotals(const HeaderConfig& config, int directory,
                           const ListingTotals& totals);

// Scans the listing of `directory` and plans its header. Raises what
// `ScanListing` raises.
// REQUIRES: 1 <= directory <= config.directories.size().
DirectoryPlan PlanDirectory(LineFiles& files, const HeaderConfig& config,
                            int directory);

}  // namespace qav

#endif  // QAV_HEADER_DIRECTORY_PLAN_H_
