// SPDX-License-Identifier: MIT
// The picture form of a build without the drawing library.
#include "view/png_form.h"
#include "view/view_failure.h"

namespace qav {

bool PngFormAvailable() { return false; }

std::string PngPicture(std::string_view, int, std::size_t, const PngOptions&) {
  RaiseViewFailure("this build draws no pictures");
}

}  // namespace qav
