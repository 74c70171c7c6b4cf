// SPDX-License-Identifier: MIT
#include "tests/support/native_error_code.h"

namespace qav {

int NativeErrorCode(int error_number) { return error_number; }

}  // namespace qav
