// SPDX-License-Identifier: MIT
// The 32- and 64-byte steps over plain lines built on portable versions of
// their vector intrinsics (qav_portable_scan, tests/support/CMakeLists.txt):
// the same source as the native steps, runnable on any processor, so that
// the tests hold that source to the byte-by-byte rule where the processor
// lacks the instructions.
#ifndef QAV_TESTS_SUPPORT_PORTABLE_LINE_SCAN_H_
#define QAV_TESTS_SUPPORT_PORTABLE_LINE_SCAN_H_

#include <cstddef>

#include "textio/line_scan.h"

#if defined(QAV_PORTABLE_SCAN)

namespace qav {

// As `StepOverPlainLinesAvx2`, on any processor.
std::size_t StepOverPlainLinesAvx2Portable(const char* bytes,
                                           std::size_t line_start,
                                           std::size_t filled,
                                           PassedOverLines passed_over);

// As `StepOverPlainLinesAvx512`, on any processor.
std::size_t StepOverPlainLinesAvx512Portable(const char* bytes,
                                             std::size_t line_start,
                                             std::size_t filled,
                                             PassedOverLines passed_over);

}  // namespace qav

#endif  // QAV_PORTABLE_SCAN

#endif  // QAV_TESTS_SUPPORT_PORTABLE_LINE_SCAN_H_
