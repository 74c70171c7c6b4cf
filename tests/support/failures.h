// SPDX-License-Identifier: MIT
// Failures in tests: catching a raised failure into an outcome, asserting
// that a statement raises one particular failure, and the report line a
// failure ends the run with.
#ifndef QAV_TESTS_SUPPORT_FAILURES_H_
#define QAV_TESTS_SUPPORT_FAILURES_H_

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

#include "failure/failure.h"
#include "failure/failure_report.h"

namespace qav {

// Lets test messages show a failure as its number and text.
inline void PrintTo(FailureNumber number, std::ostream* out) {
  *out << static_cast<int>(number) << " \"" << FailureText(number) << '"';
}

// What a call gave: its value, or the number of the failure it raised.
template <typename Value>
using Outcome = std::variant<Value, FailureNumber>;

// Runs `body` and gives its value, or the number of the failure it raised.
template <typename Body>
auto OutcomeOf(Body&& body) -> Outcome<decltype(body())> {
  try {
    return body();
  } catch (const Failure& failure) {
    return failure.number();
  }
}

// Runs `body` and gives the number of the failure it raised, or nothing.
template <typename Body>
std::optional<FailureNumber> FailureOf(Body&& body) {
  const Outcome<bool> outcome = OutcomeOf([&] {
    body();
    return true;
  });
  if (const auto* number = std::get_if<FailureNumber>(&outcome)) return *number;
  return std::nullopt;
}

// Runs `body` and gives the failure it raised, or nothing.
template <typename Body>
std::optional<Failure> RaisedBy(Body&& body) {
  try {
    body();
  } catch (const Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

// The diagnostic line of the failure `body` raised, or "" when it raised
// none.
template <typename Body>
std::string DiagnosticOf(Body&& body) {
  const std::optional<Failure> failure = RaisedBy(body);
  return failure ? FailureDiagnostic(*failure) : std::string();
}

// The report line of failure `text` at `address` ("SSSS:OOOO"), as the
// program writes it.
inline std::string ReportLine(std::string_view text,
                              std::string_view address = "1234:5678") {
  return std::string(kLineEnd) + std::string(text) + " in module QAV40    " +
         "at address " + std::string(address) + std::string(kLineEnd);
}

// `output` with the address of every report line in it replaced by
// "SSSS:OOOO": where the code lies changes with every build and load.
inline std::string Masked(std::string output) {
  constexpr std::string_view kAt = "at address ";
  const auto hex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
  };
  for (std::size_t at = output.find(kAt); at != std::string::npos;
       at = output.find(kAt, at + 1)) {
    const std::size_t start = at + kAt.size();
    if (output.size() < start + 9 || output[start + 4] != ':') continue;
    bool address = true;
    for (std::size_t i = 0; i < 9; ++i) {
      address = address && (i == 4 || hex(output[start + i]));
    }
    if (address) output.replace(start, 9, "SSSS:OOOO");
  }
  return output;
}

}  // namespace qav

// EXPECT_FAILURE(statement, FailureNumber::kOverflow)
#define EXPECT_FAILURE(statement, expected_number)                \
  EXPECT_EQ(::qav::FailureOf([&] { (void)(statement); }),         \
            std::optional<::qav::FailureNumber>(expected_number)) \
      << "statement: " #statement

#endif  // QAV_TESTS_SUPPORT_FAILURES_H_
