// SPDX-License-Identifier: MIT
// The one way the viewer gives up on a request: `RaiseViewFailure` throws a
// `ViewFailure` with the reason as the user reads it. Only the viewer's
// entry catches it (together with the host's `Failure`) and reports it.
#ifndef QAV_VIEW_VIEW_FAILURE_H_
#define QAV_VIEW_VIEW_FAILURE_H_

#include <exception>
#include <string>

namespace qav {

class ViewFailure final : public std::exception {
 public:
  explicit ViewFailure(std::string reason) : reason_(std::move(reason)) {}
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  std::string reason_;
};

[[noreturn]] void RaiseViewFailure(std::string reason);

}  // namespace qav

#endif  // QAV_VIEW_VIEW_FAILURE_H_
