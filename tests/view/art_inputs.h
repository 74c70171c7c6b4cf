// SPDX-License-Identifier: MIT
// Header files of a chosen size in the shapes that cost the viewer the most
// memory and output for their size.
#ifndef QAV_TESTS_VIEW_ART_INPUTS_H_
#define QAV_TESTS_VIEW_ART_INPUTS_H_

#include <cstddef>
#include <string>

namespace qav {

// Art as it is usually made: lines of a colour code, then box and shade
// characters and words, CR LF.
std::string TextLinesArt(std::size_t size);

// Nothing but line feeds: every line empty.
std::string LineFeedsArt(std::size_t size);

// A colour code before every character, each attribute in turn, 80 cells a
// line.
std::string ColourCodesArt(std::size_t size);

}  // namespace qav

#endif  // QAV_TESTS_VIEW_ART_INPUTS_H_
