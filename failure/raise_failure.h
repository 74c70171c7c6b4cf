// The one way a failure is raised. `RaiseFailure` never returns: it throws a
// `Failure`, which only the program entry catches to write the failure report
// and run the closing steps. Nothing else traps it.
#ifndef QAV_FAILURE_RAISE_FAILURE_H_
#define QAV_FAILURE_RAISE_FAILURE_H_

#include <cstdint>
#include <exception>

#include "failure/failure_number.h"

namespace qav {

// A raised failure: its number and the code address of the call that raised
// it (the return address into the caller of `RaiseFailure`).
class Failure final : public std::exception {
 public:
  Failure(FailureNumber number, std::uintptr_t call_address)
      : number_(number), call_address_(call_address) {}

  FailureNumber number() const { return number_; }
  std::uintptr_t call_address() const { return call_address_; }
  const char* what() const noexcept override;

 private:
  FailureNumber number_;
  std::uintptr_t call_address_;
};

// Ends the run with failure `number`. The call site recorded is the caller's.
[[noreturn]] void RaiseFailure(FailureNumber number);

}  // namespace qav

#endif  // QAV_FAILURE_RAISE_FAILURE_H_
