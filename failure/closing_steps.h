// How a run ends, normally or after a failure: the report, closing every
// file, the closing prompt when someone is at the terminal, and the exit
// status. Only the program entry uses it.
#ifndef QAV_FAILURE_CLOSING_STEPS_H_
#define QAV_FAILURE_CLOSING_STEPS_H_

#include "failure/failure_number.h"
#include "failure/raise_failure.h"
#include "platform/host.h"
#include "textio/line_files.h"

namespace qav {

inline constexpr std::string_view kClosingPrompt =
    "Hit any key to return to system";

class RunEnding final {
 public:
  RunEnding(Host& host, LineFiles& files);
  RunEnding(const RunEnding&) = delete;
  RunEnding& operator=(const RunEnding&) = delete;

  // Writes the failure report to standard output and makes `failure` the
  // current one.
  void Report(const Failure& failure);

  // The closing steps: closes every file (a file whose closing fails is
  // dropped, its failure reported, and closing goes on with the others),
  // shows the closing prompt after a failure when neither standard handle is
  // redirected, and gives the exit status: 0 after a normal end, else the
  // number of the last failure reported.
  int Finish();

 private:
  void CloseEveryFile();
  void ShowClosingPrompt();

  Host& host_;
  LineFiles& files_;
  int current_failure_ = 0;
};

}  // namespace qav

#endif  // QAV_FAILURE_CLOSING_STEPS_H_
