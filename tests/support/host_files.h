// SPDX-License-Identifier: MIT
// Files read and written whole through a host, the names a folder holds,
// and whether a look-up foresaw what the open it stands for met: what the
// tests of both real hosts share.
#ifndef QAV_TESTS_SUPPORT_HOST_FILES_H_
#define QAV_TESTS_SUPPORT_HOST_FILES_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure/failure.h"
#include "platform/host.h"

namespace qav {

// The bytes of file `name`, read through `host` a few at a time.
std::string ReadWhole(Host& host, std::string_view name);

// Writes `bytes` as the whole of file `name` through `host`.
void WriteWhole(Host& host, std::string_view name, std::string_view bytes);

// The names in `folder`, hidden ones too, in sorted order.
std::vector<std::string> NamesInFolder(const std::filesystem::path& folder);

// Whether the open foreseen at `place` met it: a place that can be written
// is opened, and one that cannot raises the failure `place` holds, with its
// error number and reason, which the dry run reports as the run's own.
::testing::AssertionResult Foresees(const WritingPlace& place,
                                    const std::optional<Failure>& opened);

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_HOST_FILES_H_
