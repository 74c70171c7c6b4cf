// SPDX-License-Identifier: MIT
// The fixture files of the tests, read from the source tree.
#ifndef QAV_TESTS_SUPPORT_FIXTURES_H_
#define QAV_TESTS_SUPPORT_FIXTURES_H_

#include <filesystem>
#include <string>

namespace qav {

// The folder that holds the fixture files, tests/fixtures.
std::filesystem::path FixturesDir();

// The bytes of fixture `name`, exactly; a missing fixture fails the test.
std::string ReadFixture(const std::string& name);

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_FIXTURES_H_
