// SPDX-License-Identifier: MIT
// FOR TESTING ONLY: a line reader that takes one byte at a time and is
// plainly right, the oracle that the block reader must agree with.
#ifndef QAV_TESTS_SUPPORT_REFERENCE_LINE_READER_H_
#define QAV_TESTS_SUPPORT_REFERENCE_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qav {

// Every line of a file holding `bytes`, read the way the end test and the
// line reader take them: as many lines as reads succeed before the end test
// gives true.
std::vector<std::string> ReferenceLines(std::string_view bytes);

// The byte offset at which each of those lines starts.
std::vector<std::size_t> ReferenceLineStarts(std::string_view bytes);

// The number an editor gives each of `lines`, lines as read: 1, then each
// line after as many more as the one before holds LF bytes, plus one for
// its own line end.
std::vector<std::int64_t> EditorLineNumbers(
    const std::vector<std::string>& lines);

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_REFERENCE_LINE_READER_H_
