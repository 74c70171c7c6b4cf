// SPDX-License-Identifier: MIT
#include "app/check_report.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "failure/failure_report.h"

namespace qav {
namespace {

constexpr std::size_t kRowIndent = 8;

// "File not found (53)".
std::string NumberedText(FailureNumber number) {
  return std::string(FailureText(number)) + " (" +
         std::to_string(static_cast<int>(number)) + ")";
}

// The words of each plan in the verdict, in the order of `HeaderPlan`.
constexpr std::array<std::string_view, kHeaderPlanCount> kPlanWords = {
    "new",       "changed",        "only the date",
    "unchanged", "replaced whole", "not read"};

// " (1 new, 2 changed)": how the headers a run would write divide, when one
// of them is there already; "" when every one would be new.
std::string PlanBreakdown(const std::array<int, kHeaderPlanCount>& plans,
                          int headers) {
  if (plans[static_cast<std::size_t>(HeaderPlan::kNew)] == headers) return "";
  std::string breakdown;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    if (plans[i] == 0) continue;
    breakdown += breakdown.empty() ? " (" : ", ";
    breakdown += std::to_string(plans[i]) + " " + std::string(kPlanWords[i]);
  }
  return breakdown + ")";
}

}  // namespace

void CheckReport::Add(std::string_view line) {
  text_ += line;
  text_ += '\n';
}

void CheckReport::Warn(std::string_view warning) {
  Add(std::string(kRowIndent, ' ') + "warning: " + std::string(warning));
  ++warnings_;
}

void CheckReport::Detail(std::string_view row) {
  Add(std::string(kRowIndent + 4, ' ') + std::string(row));
}

void CheckReport::Note(std::string_view note) {
  Add(std::string(kRowIndent, ' ') + "note: " + std::string(note));
}

void CheckReport::Item(std::string_view row) {
  Add(std::string(kRowIndent, ' ') + std::string(row));
}

void CheckReport::SetStep(std::string step) { step_ = std::move(step); }

void CheckReport::CountHeader(HeaderPlan plan) {
  if (first_failure_) return;
  ++headers_;
  ++plans_[static_cast<std::size_t>(plan)];
}

void CheckReport::AddFailure(const Failure& failure) {
  Add("    a run fails here: " + NumberedText(failure.number()));
  Add(std::string(kRowIndent, ' ') + FailureDiagnosticText(failure));
  if (!first_failure_) first_failure_ = {failure.number(), step_};
}

std::string CheckReport::Closed() const {
  std::string verdict =
      "Headers a run would write: " + std::to_string(headers_) +
      PlanBreakdown(plans_, headers_) + "; ";
  if (!first_failure_) {
    verdict += "a run would end normally";
  } else {
    verdict += "a run would fail " + first_failure_->step + ": " +
               NumberedText(first_failure_->number);
  }
  const std::string count =
      warnings_ == 0 ? "no warnings"
                     : std::to_string(warnings_) +
                           (warnings_ == 1 ? " warning" : " warnings");
  return text_ + verdict + "; " + count + "\n";
}

int CheckReport::Status() const {
  return first_failure_ ? static_cast<int>(first_failure_->number) : 0;
}

}  // namespace qav
