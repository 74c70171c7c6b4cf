// Asserting that a statement raises one particular failure.
#ifndef QAV_TESTS_SUPPORT_EXPECT_FAILURE_H_
#define QAV_TESTS_SUPPORT_EXPECT_FAILURE_H_

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "failure/raise_failure.h"

namespace qav {

// Lets test messages show a failure as its number and text.
inline void PrintTo(FailureNumber number, std::ostream* out) {
  *out << static_cast<int>(number) << " \"" << FailureText(number) << '"';
}

// Runs `body` and gives the number of the failure it raised, or nothing.
template <typename Body>
std::optional<FailureNumber> FailureOf(Body&& body) {
  try {
    body();
  } catch (const Failure& failure) {
    return failure.number();
  }
  return std::nullopt;
}

}  // namespace qav

// EXPECT_FAILURE(statement, FailureNumber::kOverflow)
#define EXPECT_FAILURE(statement, expected_number)                \
  EXPECT_EQ(::qav::FailureOf([&] { (void)(statement); }),         \
            std::optional<::qav::FailureNumber>(expected_number)) \
      << "statement: " #statement

#endif  // QAV_TESTS_SUPPORT_EXPECT_FAILURE_H_
