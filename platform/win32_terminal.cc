// SPDX-License-Identifier: MIT
// The console, keyboard, standard output and standard error services of
// Win32Host. On a console, text goes through the console's UTF-16 calls;
// redirected, the bytes go as they are.
#include "platform/win32_terminal.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/console_attributes.h"
#include "platform/host_errors.h"
#include "platform/win32_host.h"
#include "platform/win32_text.h"

namespace qav {
namespace {

// Writes all of `bytes` to `handle`: as text on a console, else unchanged.
// Gives the refusal's error code, or ERROR_SUCCESS.
DWORD WriteAll(HANDLE handle, std::string_view bytes) {
  if (IsConsole(handle)) {
    const std::wstring wide =
        WideFromCodePage(CP_UTF8, bytes).value_or(std::wstring());
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD put = 0;
      if (::WriteConsoleW(handle, rest.data(), static_cast<DWORD>(rest.size()),
                          &put, nullptr) == 0) {
        return ::GetLastError();
      }
      if (put == 0) return ERROR_WRITE_FAULT;
      rest.remove_prefix(put);
    }
    return ERROR_SUCCESS;
  }
  while (!bytes.empty()) {
    DWORD put = 0;
    if (::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()),
                    &put, nullptr) == 0) {
      return ::GetLastError();
    }
    if (put == 0) return ERROR_DISK_FULL;
    bytes.remove_prefix(put);
  }
  return ERROR_SUCCESS;
}

}  // namespace

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode) != 0;
}

DWORD WriteInConsoleAttributes(HANDLE console, std::string_view bytes) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(console, &info) == 0) {
    return WriteAll(console, bytes);
  }
  DWORD error = ERROR_SUCCESS;
  for (const ConsoleRun& run : ConsoleRunsOf(bytes, info.wAttributes)) {
    ::SetConsoleTextAttribute(console, run.attributes);
    error = WriteAll(console, run.text);
    if (error != ERROR_SUCCESS) break;
  }
  ::SetConsoleTextAttribute(console, info.wAttributes);
  return error;
}

namespace {

void Clear(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(console, &info) == 0) return;
  const DWORD cells =
      static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  const COORD home = {0, 0};
  DWORD written = 0;
  ::FillConsoleOutputCharacterW(console, L' ', cells, home, &written);
  ::FillConsoleOutputAttribute(console, info.wAttributes, cells, home,
                               &written);
  ::SetConsoleCursorPosition(console, home);
}

// The console input mode while the wait for a key changes it: saved when
// the guard is made, put back when it ends, and put back too by a console
// event that ends the process meanwhile (Ctrl+Break, the window closed).
class ConsoleModeGuard final {
 public:
  ConsoleModeGuard(HANDLE input, DWORD saved) : input_(input), saved_(saved) {
    active_ = this;
    ::SetConsoleCtrlHandler(RestoreOnEvent, TRUE);
  }
  ~ConsoleModeGuard() {
    Restore();
    ::SetConsoleCtrlHandler(RestoreOnEvent, FALSE);
    active_ = nullptr;
  }
  ConsoleModeGuard(const ConsoleModeGuard&) = delete;
  ConsoleModeGuard& operator=(const ConsoleModeGuard&) = delete;

 private:
  void Restore() const { ::SetConsoleMode(input_, saved_); }

  // The next handler, the host's own, then ends the process.
  static BOOL WINAPI RestoreOnEvent(DWORD /*event*/) {
    if (active_ != nullptr) active_->Restore();
    return FALSE;
  }

  static inline const ConsoleModeGuard* active_ = nullptr;

  HANDLE input_;
  DWORD saved_;
};

void ReadOneByte(HANDLE input) {
  char key = 0;
  DWORD got = 0;
  ::ReadFile(input, &key, 1, &got, nullptr);
}

// Waits for a key to be pressed; Ctrl+C is a key like any other.
void ReadOneKey(HANDLE input) {
  for (;;) {
    INPUT_RECORD record{};
    DWORD got = 0;
    if (::ReadConsoleInputW(input, &record, 1, &got) == 0) return;
    if (got == 1 && record.EventType == KEY_EVENT &&
        record.Event.KeyEvent.bKeyDown != 0) {
      return;
    }
  }
}

}  // namespace

bool Win32Host::IsRedirected(StandardHandle handle) {
  return handle == StandardHandle::kInput ? stdin_redirected_
                                          : stdout_redirected_;
}

bool Win32Host::TerminalTakesUtf8() { return !stdout_redirected_; }

namespace {

// The console mode of standard output before the switch to control
// sequences: put back when the host ends, and by a console event that ends
// the process meanwhile (Ctrl+C, Ctrl+Break, the window closed), whose
// handler runs on a thread of its own.
std::atomic<bool> output_mode_saved{false};
std::atomic<DWORD> saved_output_mode{0};

void PutOutputModeBack() {
  if (output_mode_saved.exchange(false)) {
    ::SetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE),
                     saved_output_mode.load());
  }
}

// The next handler, the host's own, then ends the process.
BOOL WINAPI PutOutputModeBackOnEvent(DWORD /*event*/) {
  PutOutputModeBack();
  return FALSE;
}

}  // namespace

// A console that takes control sequences shows 24-bit colour (Windows 10
// and later); an older one shows its 16 colours, as attributes.
TerminalColourRange Win32Host::PrepareColourTerminal() {
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (stdout_redirected_ || console_attributes_ ||
      ::GetConsoleMode(output, &mode) == 0) {
    return console_attributes_ ? TerminalColourRange::kSixteen
                               : TerminalColourRange::kTrueColour;
  }
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
    return TerminalColourRange::kTrueColour;
  }
  if (::SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) !=
      0) {
    saved_output_mode = mode;
    output_mode_saved = true;
    output_mode_changed_ = true;
    ::SetConsoleCtrlHandler(PutOutputModeBackOnEvent, TRUE);
    return TerminalColourRange::kTrueColour;
  }
  console_attributes_ = true;
  return TerminalColourRange::kSixteen;
}

void Win32Host::PutConsoleBack() noexcept {
  if (output_mode_changed_) {
    PutOutputModeBack();
    ::SetConsoleCtrlHandler(PutOutputModeBackOnEvent, FALSE);
  }
}

// Standard output as the console takes it: in attributes where it takes no
// control sequences, else the bytes as they are.
DWORD Win32Host::WriteOutput(std::string_view bytes) const {
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  return console_attributes_ ? WriteInConsoleAttributes(output, bytes)
                             : WriteAll(output, bytes);
}

void Win32Host::WriteStandardOutput(std::string_view bytes) {
  WriteOutput(bytes);
}

void Win32Host::StoreStandardOutput(std::string_view bytes) {
  const DWORD error = WriteOutput(bytes);
  if (error != ERROR_SUCCESS) {
    RaiseHostFailure(HostOperation::kReadStoreOrClose, static_cast<int>(error));
  }
}

void Win32Host::WriteStandardError(std::string_view bytes) {
  WriteAll(::GetStdHandle(STD_ERROR_HANDLE), bytes);
}

void Win32Host::ClearTerminal() {
  if (!stdout_redirected_) {
    Clear(::GetStdHandle(STD_OUTPUT_HANDLE));
    return;
  }
  // Redirected: the console the run was started from, if there is one.
  HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  Clear(console);
  ::CloseHandle(console);
}

void Win32Host::WaitForKey(std::string_view after_key) {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  if (input == nullptr || input == INVALID_HANDLE_VALUE ||
      ::GetConsoleMode(input, &saved) == 0) {
    ReadOneByte(input);
    WriteOutput(after_key);
    return;
  }
  const ConsoleModeGuard guard(input, saved);
  // No echo, no line editing, and Ctrl+C is read as a key.
  ::SetConsoleMode(
      input, saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                         ENABLE_PROCESSED_INPUT));
  ::Sleep(static_cast<DWORD>(Host::kKeyWaitPauseMilliseconds));
  ::FlushConsoleInputBuffer(input);
  ReadOneKey(input);
  // Written while the guard still holds the input mode: it is put back
  // after the last output.
  WriteOutput(after_key);
}

}  // namespace qav
