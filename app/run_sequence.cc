#include "app/run_sequence.h"

#include "header/config_file.h"
#include "header/header_compose.h"
#include "header/header_writer.h"
#include "header/listing_scan.h"
#include "numtext/date_text.h"

namespace qav {

void RunSequence(Host& host, LineFiles& files, Console& console) {
  console.ClearScreen();
  const HeaderConfig config = LoadConfiguration(files);
  for (int directory = 1; directory <= config.directory_count; ++directory) {
    const ListingTotals totals = ScanListing(files, config, directory);
    const HeaderLines lines =
        ComposeHeader(config, directory, totals, TodayText(host));
    WriteHeader(files, console, config, directory, lines);
  }
}

}  // namespace qav
