// SPDX-License-Identifier: MIT
#include "failure/failure_scope.h"

namespace qav {

void FailureScope::AddAll(FailureNumber number, FailureContext& context) {
  for (const FailureScope* scope = innermost_; scope != nullptr;
       scope = scope->outer_) {
    scope->AddTo(number, context);
  }
}

void FileInUse::AddTo(FailureNumber /*number*/, FailureContext& context) const {
  if (!context.file_name.empty() && context.file_name != name_) return;
  context.file_name = name_;
  if (context.role.empty()) context.role = role_;
}

}  // namespace qav
