// SPDX-License-Identifier: MIT
#include "tests/support/host_files.h"

#include <algorithm>

#include "failure/failure_report.h"

namespace qav {

std::string ReadWhole(Host& host, std::string_view name) {
  const HostFile file = host.OpenForReading(name);
  std::string bytes;
  char buffer[7];
  while (const std::size_t got = host.ReadBlock(file, buffer, sizeof buffer)) {
    bytes.append(buffer, got);
  }
  host.Close(file);
  return bytes;
}

void WriteWhole(Host& host, std::string_view name, std::string_view bytes) {
  const HostFile file = host.OpenForWriting(name);
  host.CutToZeroLength(file);
  host.StoreBlock(file, bytes.data(), bytes.size());
  host.Close(file);
}

std::vector<std::string> NamesInFolder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

::testing::AssertionResult Foresees(const WritingPlace& place,
                                    const std::optional<Failure>& opened) {
  const bool writable = place.outlook == WritingOutlook::kNewFile ||
                        place.outlook == WritingOutlook::kExistingFile;
  if (writable || !opened) {
    if (writable == !opened) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << (opened ? "the open raised " + FailureDiagnostic(*opened)
                      : std::string("the open met no refusal"));
  }
  const FailureContext& met = opened->context();
  if (opened->number() == place.failure &&
      met.error_number == place.error_number && met.reason == place.reason) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "foreseen " << static_cast<int>(place.failure) << " ("
         << place.error_number << ") \"" << place.reason << "\", met "
         << static_cast<int>(opened->number()) << " (" << met.error_number
         << ") \"" << met.reason << '"';
}

}  // namespace qav
