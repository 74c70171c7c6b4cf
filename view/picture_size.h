// SPDX-License-Identifier: MIT
// The sizes of picture that can be drawn, decided before anything is drawn:
// the drawing library's own limits, and a bound on the pixels of a picture
// that bounds the memory its drawing takes.
#ifndef QAV_VIEW_PICTURE_SIZE_H_
#define QAV_VIEW_PICTURE_SIZE_H_

#include <cstddef>
#include <cstdint>

#include "view/png_form.h"

namespace qav {

// The height in pixels of one character cell.
inline constexpr std::size_t kCellHeight = 16;

// The most pixels of a picture, its width times its height at its scale: a
// picture of that many takes some 75 MB to draw (a header at the largest
// scale has 4,472,832 in 8-pixel cells).
inline constexpr std::uint64_t kMostPicturePixels = 50'000'000;

// Raises a viewer failure, naming the limit, for a picture of `columns`
// cells by `lines` that cannot be drawn: 4096 columns or more (the drawing
// library takes fewer), more than a million pixels tall (the most it
// encodes), or more than `kMostPicturePixels` pixels.
// REQUIRES: `columns` is at least 1.
void CheckPictureSize(int columns, std::size_t lines,
                      const PngOptions& options);

}  // namespace qav

#endif  // QAV_VIEW_PICTURE_SIZE_H_
