// The result of scanning one listing file.
#ifndef QAV_HEADER_LISTING_TOTALS_H_
#define QAV_HEADER_LISTING_TOTALS_H_

#include <cstdint>

namespace qav {

struct ListingTotals {
  std::int16_t file_count = 0;  // entry lines
  double byte_total = 0.0;      // sum of their size columns, in file order
};

}  // namespace qav

#endif  // QAV_HEADER_LISTING_TOTALS_H_
