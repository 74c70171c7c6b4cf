// SPDX-License-Identifier: MIT
#include "tests/support/fake_host.h"

#include <algorithm>

#include "failure/failure.h"
#include "platform/host_errors.h"

namespace qav {

HostFile FakeHost::OpenForReading(std::string_view name) {
  opened.push_back("read " + std::string(name));
  if (!files.contains(std::string(name))) {
    RaiseFailure(FailureNumber::kFileNotFound);
  }
  handles_[next_handle_] = {std::string(name), 0};
  return next_handle_++;
}

HostFile FakeHost::OpenForWriting(std::string_view name) {
  opened.push_back("write " + std::string(name));
  files.try_emplace(std::string(name));
  handles_[next_handle_] = {std::string(name), 0};
  return next_handle_++;
}

FakeHost::Handle& FakeHost::Find(HostFile file) { return handles_.at(file); }

std::size_t FakeHost::ReadBlock(HostFile file, char* buffer, std::size_t size) {
  Handle& handle = Find(file);
  const std::string& bytes = files.at(handle.name);
  const std::size_t count =
      std::min({size, read_block_limit, bytes.size() - handle.position});
  std::copy_n(bytes.data() + handle.position, count, buffer);
  handle.position += count;
  return count;
}

std::size_t FakeHost::ReadBlockAt(HostFile file, std::uint64_t offset,
                                  char* buffer, std::size_t size) noexcept {
  const auto handle = handles_.find(file);
  if (handle == handles_.end()) return 0;
  const auto bytes = files.find(handle->second.name);
  if (bytes == files.end() || offset >= bytes->second.size()) return 0;
  const std::size_t count =
      std::min({size, read_block_limit,
                bytes->second.size() - static_cast<std::size_t>(offset)});
  std::copy_n(bytes->second.data() + offset, count, buffer);
  return count;
}

void FakeHost::CutToZeroLength(HostFile file) {
  files.at(Find(file).name).clear();
}

void FakeHost::StoreBlock(HostFile file, const char* data, std::size_t size) {
  files.at(Find(file).name).append(data, size);
}

void FakeHost::Close(HostFile file) { handles_.erase(file); }

void FakeHost::Release(HostFile file) noexcept { handles_.erase(file); }

std::string FakeHost::DiskPathOf(std::string_view name) {
  const auto found = disk_paths.find(std::string(name));
  return found == disk_paths.end() ? std::string(name) : found->second;
}

PrefixPlace FakeHost::InspectPrefix(std::string_view prefix) {
  const bool exists =
      !prefix.ends_with('/') ||
      folders.contains(std::string(prefix.substr(0, prefix.size() - 1)));
  return {.drive_mapped = true,
          .folder = std::string(prefix),
          .folder_exists = exists};
}

WritingPlace FakeHost::InspectWriting(std::string_view name) {
  const std::string key(name);
  if (folders.contains(key)) {
    return {WritingOutlook::kFolder, FailureNumber::kPathFileAccessError};
  }
  if (read_only.contains(key)) {
    return {WritingOutlook::kReadOnlyFile, FailureNumber::kPathFileAccessError};
  }
  if (files.contains(key)) {
    return {WritingOutlook::kExistingFile, FailureNumber::kFileNotFound};
  }
  return {WritingOutlook::kNewFile, FailureNumber::kFileNotFound};
}

bool FakeHost::IsRedirected(StandardHandle handle) {
  return handle == StandardHandle::kInput ? stdin_redirected
                                          : stdout_redirected;
}

void FakeHost::WriteStandardOutput(std::string_view bytes) {
  standard_output.append(bytes);
  ++standard_output_writes;
  both_streams.append(bytes);
}

void FakeHost::StoreStandardOutput(std::string_view bytes) {
  if (standard_output_refusal != 0) {
    RaiseHostFailure(HostOperation::kReadStoreOrClose, standard_output_refusal);
  }
  WriteStandardOutput(bytes);
}

void FakeHost::WriteStandardError(std::string_view bytes) {
  standard_error.append(bytes);
  both_streams.append(bytes);
}

}  // namespace qav
