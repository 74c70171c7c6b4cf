// SPDX-License-Identifier: MIT
// The report of the dry run as it grows: its lines, its warnings and
// notes, the step under way and the first failure met, and the quoting by
// which it names the texts and paths of files.
#ifndef QAV_APP_CHECK_REPORT_H_
#define QAV_APP_CHECK_REPORT_H_

#include <optional>
#include <string>
#include <string_view>

#include "failure/failure.h"

namespace qav {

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
  void SetStep(std::string step);
  // Counts a header a run would write: one before the first failure.
  void CountHeader();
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
  int warnings_ = 0;
};

// `text` in double quotes, each byte as the code page 437 character it
// shows, control bytes too: a text of a file as the dry run names it.
std::string ShownQuoted(std::string_view text);

// `text` as one word of a POSIX shell: in single quotes, each quote in it
// written as '\''.
std::string ShellQuoted(std::string_view text);

}  // namespace qav

#endif  // QAV_APP_CHECK_REPORT_H_
