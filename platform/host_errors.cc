// SPDX-License-Identifier: MIT
// The one translation of a refused host request into a failure number,
// through the table of the host the program runs on.
#include "platform/host_errors.h"

namespace qav {
namespace {

FailureNumber Column(const HostErrorRow& row, HostOperation operation) {
  switch (operation) {
    case HostOperation::kOpenForReading:
      return row.open_for_reading;
    case HostOperation::kOpenForWriting:
      return row.open_for_writing;
    case HostOperation::kCreate:
      return row.create;
    case HostOperation::kReadStoreOrClose:
      return row.read_store_or_close;
  }
  return row.read_store_or_close;
}

}  // namespace

FailureNumber FailureFor(HostOperation operation, int error_number) {
  const std::span<const HostErrorRow> rows = HostErrorTable();
  for (const HostErrorRow& row : rows) {
    if (row.error_number == error_number) return Column(row, operation);
  }
  return Column(rows.back(), operation);
}

void RaiseHostFailure(HostOperation operation, int error_number) {
  const std::string text = HostErrorText(error_number);
  RaiseFailure(FailureFor(operation, error_number),
               HostError{error_number, text});
}

WritingPlace RefusedPlace(WritingOutlook outlook, HostOperation operation,
                          int error_number) {
  return {outlook, FailureFor(operation, error_number), error_number,
          HostErrorText(error_number)};
}

void RaiseRefusal(const WritingPlace& place) {
  RaiseFailure(place.failure, HostError{place.error_number, place.reason});
}

}  // namespace qav
