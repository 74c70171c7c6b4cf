// SPDX-License-Identifier: MIT
// The scopes that add to a failure being raised what the part of the
// program under way knows of it: which file, which line, why.
#ifndef QAV_FAILURE_FAILURE_SCOPE_H_
#define QAV_FAILURE_FAILURE_SCOPE_H_

#include <string_view>
#include <utility>

#include "failure/failure.h"

namespace qav {

// A part of the program that knows something of the failures raised while
// it runs: which file, which line, why. Made on the stack; while it lives,
// a failure being raised is handed to `AddTo` of every scope under way,
// the innermost first, and each adds what is still missing. One thread
// runs the program.
class FailureScope {
 public:
  FailureScope(const FailureScope&) = delete;
  FailureScope& operator=(const FailureScope&) = delete;

  // Adds what this scope knows to `context`, of failure `number`.
  virtual void AddTo(FailureNumber number, FailureContext& context) const = 0;

  // Hands `context` to every scope under way, the innermost first.
  static void AddAll(FailureNumber number, FailureContext& context);

 protected:
  FailureScope() : outer_(innermost_) { innermost_ = this; }
  virtual ~FailureScope() { innermost_ = outer_; }

 private:
  const FailureScope* outer_;
  static inline const FailureScope* innermost_ = nullptr;
};

// A scope whose `AddTo` is `add(number, context)`, for a lambda.
template <typename Add>
class FailureScopeOf final : public FailureScope {
 public:
  explicit FailureScopeOf(Add add) : add_(std::move(add)) {}
  void AddTo(FailureNumber number, FailureContext& context) const override {
    add_(number, context);
  }

 private:
  Add add_;
};

// The file that the program's logic is using, in its role: a failure raised
// meanwhile concerns that file unless an inner scope named another.
// `role` and `name` must outlive the scope.
class FileInUse final : public FailureScope {
 public:
  FileInUse(std::string_view role, std::string_view name)
      : role_(role), name_(name) {}
  void AddTo(FailureNumber number, FailureContext& context) const override;

 private:
  std::string_view role_;
  std::string_view name_;
};

}  // namespace qav

#endif  // QAV_FAILURE_FAILURE_SCOPE_H_
