// SPDX-License-Identifier: MIT
// The report of the dry run as it grows: its lines, its warnings and
// notes, the step under way and the first failure met.
#ifndef QAV_APP_CHECK_REPORT_H_
#define QAV_APP_CHECK_REPORT_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "failure/failure.h"

namespace qav {

// What a run would do to one header it writes.
enum class HeaderPlan {
  kNew,            // missing, would be created
  kChanged,        // fields other than the date change
  kOnlyDate,       // only the Updated field changes
  kUnchanged,      // the same bytes again
  kReplacedWhole,  // not a header of the layout
  kNotRead,        // exists, and its bytes could not be read
};
inline constexpr int kHeaderPlanCount = 6;

// The report, the step under way, which a failure names, and the first
// failure met, the one a run stops at.
class CheckReport final {
 public:
  // Adds `line` as it stands.
  void Add(std::string_view line);
  // Adds a warning, which says what to write instead, and counts it.
  void Warn(std::string_view warning);
  // Adds a row below a warning, which it details.
  void Detail(std::string_view row);
  void Note(std::string_view note);
  // Adds a row below a header's line, which it details.
  void Item(std::string_view row);
  void SetStep(std::string step);
  // Counts a header a run would write, by what it would do to it: one
  // before the first failure.
  void CountHeader(HeaderPlan plan);
  bool Failed() const { return first_failure_.has_value(); }

  // Adds `failure`, met at the step under way, with the diagnostic line a
  // run writes for it.
  void AddFailure(const Failure& failure);

  // The report with its last line: the headers a run would write, how it
  // would end and how many warnings the report gives.
  std::string Closed() const;

  // The exit status a run would give.
  int Status() const;

 private:
  struct MetFailure {
    FailureNumber number;
    std::string step;
  };

  std::string text_;
  std::string step_ = "loading QAV.CFG";
  std::optional<MetFailure> first_failure_;
  int headers_ = 0;
  std::array<int, kHeaderPlanCount> plans_ = {};
  int warnings_ = 0;
};

}  // namespace qav

#endif  // QAV_APP_CHECK_REPORT_H_
