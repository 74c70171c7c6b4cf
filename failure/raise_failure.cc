#include "failure/raise_failure.h"

namespace qav {

const char* Failure::what() const noexcept {
  return FailureText(number_).data();
}

// Kept out of line so that the return address names the caller's call.
[[gnu::noinline]] void RaiseFailure(FailureNumber number) {
  if (service_call_site != 0) throw Failure(number, service_call_site);
  const auto* return_address =
      __builtin_extract_return_addr(__builtin_return_address(0));
  // One byte back lands inside the call instruction, the line a reader wants.
  throw Failure(number, reinterpret_cast<std::uintptr_t>(return_address) - 1);
}

}  // namespace qav
