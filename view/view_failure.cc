// SPDX-License-Identifier: MIT
#include "view/view_failure.h"

namespace qav {

void RaiseViewFailure(std::string reason) {
  throw ViewFailure(std::move(reason));
}

}  // namespace qav
