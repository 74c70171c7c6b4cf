// SPDX-License-Identifier: MIT
// A fresh folder for one test, removed with everything in it afterwards.
#ifndef QAV_TESTS_SUPPORT_SCRATCH_DIR_H_
#define QAV_TESTS_SUPPORT_SCRATCH_DIR_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace qav {

class ScratchDir final {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // `name` inside the folder, as a string.
  std::string operator/(std::string_view name) const;

  // Writes `bytes` to `name` inside the folder, exactly.
  void Write(std::string_view name, std::string_view bytes) const;
  // The bytes of `name` inside the folder.
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// `path`, a path of the build (a program, the fixtures), as it names a
// file from the folder the test binary started in, whatever folder a test
// works in: on Windows a path of the build under Wine has no drive of its
// own, so it takes that folder's. The first call fixes that folder.
std::filesystem::path FromStartFolder(const std::filesystem::path& path);

// The bytes of a file, exactly.
std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_SCRATCH_DIR_H_
