// SPDX-License-Identifier: MIT
#include "header/directory_plan.h"

namespace qav {

DirectoryPlan PlanOfTotals(const HeaderConfig& config, int directory,
                           const ListingTotals& totals) {
  return {ListingFileName(config, directory),
          HeaderFileName(config, directory),
          totals,
          FileCountField(totals.file_count),
          FitByteTotal(totals.byte_total),
          {}};
}

DirectoryPlan PlanDirectory(LineFiles& files, const HeaderConfig& config,
                            int directory) {
  const ListingScan scan = ScanListingWithSigns(files, config, directory);
  DirectoryPlan plan = PlanOfTotals(config, directory, scan.totals);
  plan.signs = scan.signs;
  return plan;
}

}  // namespace qav
