// SPDX-License-Identifier: MIT
// A host that passes every service on to another host. The test hosts that
// change only a few services derive from it and override just those.
#ifndef QAV_TESTS_SUPPORT_FORWARDING_HOST_H_
#define QAV_TESTS_SUPPORT_FORWARDING_HOST_H_

#include "platform/host.h"

namespace qav {

class ForwardingHost : public Host {
 public:
  explicit ForwardingHost(Host& target) : target_(target) {}

  HostFile OpenForReading(std::string_view name) override {
    return target_.OpenForReading(name);
  }
  HostFile OpenForWriting(std::string_view name) override {
    return target_.OpenForWriting(name);
  }
  std::size_t ReadBlock(HostFile file, char* buffer,
                        std::size_t size) override {
    return target_.ReadBlock(file, buffer, size);
  }
  std::size_t ReadBlockAt(HostFile file, std::uint64_t offset, char* buffer,
                          std::size_t size) noexcept override {
    return target_.ReadBlockAt(file, offset, buffer, size);
  }
  void CutToZeroLength(HostFile file) override {
    target_.CutToZeroLength(file);
  }
  void StoreBlock(HostFile file, const char* data, std::size_t size) override {
    target_.StoreBlock(file, data, size);
  }
  void Close(HostFile file) override { target_.Close(file); }
  void Release(HostFile file) noexcept override { target_.Release(file); }
  PrefixPlace InspectPrefix(std::string_view prefix) override {
    return target_.InspectPrefix(prefix);
  }
  std::string DiskPathOf(std::string_view name) override {
    return target_.DiskPathOf(name);
  }
  CommandShell UsersShell() const override { return target_.UsersShell(); }
  WritingPlace InspectWriting(std::string_view name) override {
    return target_.InspectWriting(name);
  }
  bool NamesAreBytes() const override { return target_.NamesAreBytes(); }
  HostFile OpenNewForWriting(std::string_view name,
                             std::string_view model) override {
    return target_.OpenNewForWriting(name, model);
  }
  bool IsRedirected(StandardHandle handle) override {
    return target_.IsRedirected(handle);
  }
  bool TerminalTakesUtf8() override { return target_.TerminalTakesUtf8(); }
  TerminalColourRange PrepareColourTerminal() override {
    return target_.PrepareColourTerminal();
  }
  void WriteStandardOutput(std::string_view bytes) override {
    target_.WriteStandardOutput(bytes);
  }
  void StoreStandardOutput(std::string_view bytes) override {
    target_.StoreStandardOutput(bytes);
  }
  void WriteStandardError(std::string_view bytes) override {
    target_.WriteStandardError(bytes);
  }
  std::string_view DiagnosticLineEnd() const override {
    return target_.DiagnosticLineEnd();
  }
  std::string_view ErrorLinePrefix(ErrorLine kind) const override {
    return target_.ErrorLinePrefix(kind);
  }
  std::string WritingRefusalNote(std::string_view name,
                                 int error_number) const override {
    return target_.WritingRefusalNote(name, error_number);
  }
  void ClearTerminal() override { target_.ClearTerminal(); }
  void WaitForKey(std::string_view after_key) override {
    target_.WaitForKey(after_key);
  }
  CalendarDate Today() override { return target_.Today(); }
  std::uint32_t CodeOffset(std::uintptr_t address) override {
    return target_.CodeOffset(address);
  }

 private:
  Host& target_;
};

}  // namespace qav

#endif  // QAV_TESTS_SUPPORT_FORWARDING_HOST_H_
