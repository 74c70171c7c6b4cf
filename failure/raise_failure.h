// The one way a failure is raised. `RaiseFailure` never returns: it throws a
// `Failure`, which only the program entry catches to write the failure report
// and run the closing steps. Nothing else traps it.
#ifndef QAV_FAILURE_RAISE_FAILURE_H_
#define QAV_FAILURE_RAISE_FAILURE_H_

#include <cstdint>
#include <exception>

#include "failure/failure_number.h"

namespace qav {

// A raised failure: its number and the code address of the failing call in
// the program's own logic: the call of the service (a line file operation,
// a number text) that failed, else the call of `RaiseFailure` itself.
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

// Ends the run with failure `number`. The call site recorded is that of the
// outermost `ServiceCall` under way, else the caller's.
[[noreturn]] void RaiseFailure(FailureNumber number);

// The service call under way: one byte into the call instruction of the
// program's logic that entered it, or 0. One thread runs the program.
inline std::uintptr_t service_call_site = 0;

// Marks a service function: a failure raised anywhere inside it, in the
// services or the host below, is reported at the call that entered it. Made
// first thing in a service function kept out of line, from that function's
// own return address:
//   const ServiceCall call(__builtin_return_address(0));
// Only the outermost mark counts.
class ServiceCall final {
 public:
  explicit ServiceCall(void* return_address) {
    if (service_call_site != 0) return;
    outermost_ = true;
    // One byte back lands inside the call instruction, the line a reader
    // wants.
    service_call_site = reinterpret_cast<std::uintptr_t>(
                            __builtin_extract_return_addr(return_address)) -
                        1;
  }
  ~ServiceCall() {
    if (outermost_) service_call_site = 0;
  }
  ServiceCall(const ServiceCall&) = delete;
  ServiceCall& operator=(const ServiceCall&) = delete;

 private:
  bool outermost_ = false;
};

// Lifts the service call under way while a service calls back into the
// program's logic (a visitor), whose own calls are then reported as theirs.
class LogicCallback final {
 public:
  LogicCallback() : saved_(service_call_site) { service_call_site = 0; }
  ~LogicCallback() { service_call_site = saved_; }
  LogicCallback(const LogicCallback&) = delete;
  LogicCallback& operator=(const LogicCallback&) = delete;

 private:
  std::uintptr_t saved_;
};

}  // namespace qav

#endif  // QAV_FAILURE_RAISE_FAILURE_H_
