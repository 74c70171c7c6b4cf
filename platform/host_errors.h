// SPDX-License-Identifier: MIT
// The one translation of a refused host request into a failure number. Every
// host call site passes its error number through `FailureFor`; nothing else
// reads the host's error numbers.
#ifndef QAV_PLATFORM_HOST_ERRORS_H_
#define QAV_PLATFORM_HOST_ERRORS_H_

#include <span>
#include <string>

#include "failure/failure.h"
#include "platform/host.h"

namespace qav {

enum class HostOperation {
  kOpenForReading,
  kOpenForWriting,    // an existing file
  kCreate,            // a missing file being created for writing
  kReadStoreOrClose,  // reading, storing or closing an open file
};

// One row of a host's table of refusals: the failure that each operation
// refused with `error_number` meets.
struct HostErrorRow {
  int error_number;
  FailureNumber open_for_reading;
  FailureNumber open_for_writing;
  FailureNumber create;
  FailureNumber read_store_or_close;
};

// The host's table of refusals (posix_errors.cc, win32_errors.cc); its last
// row is what an error number not in it meets.
std::span<const HostErrorRow> HostErrorTable();

// The failure for `operation` refused with host error number `error_number`.
FailureNumber FailureFor(HostOperation operation, int error_number);

// The host's own text for `error_number` ("No such file or directory"), as
// the "C" locale gives it, whatever locale is set.
std::string HostErrorText(int error_number);

// Raises the failure for `operation` refused with `error_number`, with the
// host's text for it.
[[noreturn]] void RaiseHostFailure(HostOperation operation, int error_number);

// The place of outlook `outlook` that `operation` refuses with
// `error_number`: the failure `RaiseHostFailure` raises for it, with the
// host's text for the error as its reason.
WritingPlace RefusedPlace(WritingOutlook outlook, HostOperation operation,
                          int error_number);

// Raises what opening a file at `place` to write raises, a place that
// cannot be written: its failure, error number and reason.
[[noreturn]] void RaiseRefusal(const WritingPlace& place);

}  // namespace qav

#endif  // QAV_PLATFORM_HOST_ERRORS_H_
