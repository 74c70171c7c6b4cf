// SPDX-License-Identifier: MIT
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "tests/support/fixtures.h"

namespace qav {

std::filesystem::path FromStartFolder(const std::filesystem::path& path) {
  // Read at the first call, which the test binary's main makes before any
  // test changes the working folder.
  static const std::filesystem::path start = std::filesystem::current_path();
  if (path.is_absolute()) return path;
  if (path.has_root_directory()) return start.root_name() / path;
  return start / path;
}

ScratchDir::ScratchDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const auto base = std::filesystem::temp_directory_path();
  do {
    path_ = base / ("qav40-test-" + std::to_string(random()));
  } while (!std::filesystem::create_directory(path_));
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::operator/(std::string_view name) const {
  return (path_ / name).string();
}

void ScratchDir::Write(std::string_view name, std::string_view bytes) const {
  WriteFileBytes(path_ / name, bytes);
}

std::string ScratchDir::Read(std::string_view name) const {
  return ReadFileBytes(path_ / name);
}

bool ScratchDir::Exists(std::string_view name) const {
  return std::filesystem::exists(path_ / name);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A fixture that is not there as meant would make a test prove nothing.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace qav

namespace qav {

std::filesystem::path FixturesDir() {
  return FromStartFolder(QAV_FIXTURES_DIR);
}

std::string ReadFixture(const std::string& name) {
  const std::filesystem::path path = FixturesDir() / name;
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  return ReadFileBytes(path);
}

}  // namespace qav
