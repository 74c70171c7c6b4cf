// A host that forwards to another and makes a chosen call of a chosen file
// operation fail, counting the calls of each, for testing what a failure at
// any point leaves behind.
#ifndef QAV_TESTS_SUPPORT_FAULTY_HOST_H_
#define QAV_TESTS_SUPPORT_FAULTY_HOST_H_

#include <array>

#include "failure/failure_number.h"
#include "platform/host.h"

namespace qav {

enum class FileOperation {
  kOpenForReading,
  kOpenForWriting,
  kReadBlock,
  kCutToZeroLength,
  kStoreBlock,
  kClose,
};
inline constexpr int kFileOperationCount = 6;

class FaultyHost final : public Host {
 public:
  explicit FaultyHost(Host& base) : base_(base) {}

  // Makes call number `nth` (from 1) of `operation` raise `failure`; the
  // failing close still releases its file.
  void FailCall(FileOperation operation, int nth, FailureNumber failure);
  // Calls of `operation` so far.
  int Calls(FileOperation operation) const;

  HostFile OpenForReading(std::string_view name) override;
  HostFile OpenForWriting(std::string_view name) override;
  std::size_t ReadBlock(HostFile file, char* buffer, std::size_t size) override;
  void CutToZeroLength(HostFile file) override;
  void StoreBlock(HostFile file, const char* data, std::size_t size) override;
  void Close(HostFile file) override;
  void Release(HostFile file) noexcept override { base_.Release(file); }
  bool IsRedirected(StandardHandle handle) override {
    return base_.IsRedirected(handle);
  }
  bool TerminalTakesUtf8() override { return base_.TerminalTakesUtf8(); }
  void WriteStandardOutput(std::string_view bytes) override {
    base_.WriteStandardOutput(bytes);
  }
  void ClearTerminal() override { base_.ClearTerminal(); }
  void WaitForKey() override { base_.WaitForKey(); }
  CalendarDate Today() override { return base_.Today(); }
  std::uint32_t CodeOffset(std::uintptr_t address) override {
    return base_.CodeOffset(address);
  }

 private:
  // Counts a call of `operation` and raises when it is the one to fail.
  void Count(FileOperation operation);

  Host& base_;
  std::array<int, kFileOperationCount> calls_{};
  FileOperation failing_operation_ = FileOperation::kOpenForReading;
  int failing_call_ = 0;
  FailureNumber failure_ = FailureNumber::kDeviceIoError;
};

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_FAULTY_HOST_H_
