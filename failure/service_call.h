// SPDX-License-Identifier: MIT
// The call site a failure is reported at: the call in the program's own
// logic that entered the service under way, else the call of
// `RaiseFailure` itself.
#ifndef QAV_FAILURE_SERVICE_CALL_H_
#define QAV_FAILURE_SERVICE_CALL_H_

#include <cstdint>

namespace qav {

// The call site of the call that returns to `return_address`: one byte
// back lands inside the call instruction, the line a reader wants. On
// 32-bit ARM a return into Thumb code has bit 0 set, which is no part of
// the instruction's address.
inline std::uintptr_t CallSiteOf(void* return_address) {
  auto address = reinterpret_cast<std::uintptr_t>(
      __builtin_extract_return_addr(return_address));
#if defined(__arm__)
  address &= ~std::uintptr_t{1};
#endif
  return address - 1;
}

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
    service_call_site = CallSiteOf(return_address);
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
class LiftedServiceCall final {
 public:
  LiftedServiceCall() : saved_(service_call_site) { service_call_site = 0; }
  ~LiftedServiceCall() { service_call_site = saved_; }
  LiftedServiceCall(const LiftedServiceCall&) = delete;
  LiftedServiceCall& operator=(const LiftedServiceCall&) = delete;

 private:
  std::uintptr_t saved_;
};

}  // namespace qav

#endif  // QAV_FAILURE_SERVICE_CALL_H_
