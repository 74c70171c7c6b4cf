// SPDX-License-Identifier: MIT
// The Windows host on a console of its own: text shown as Unicode, the
// screen cleared, and the key wait, which reads Ctrl+C as a key and puts
// the console's input mode back. Skipped where no working console can be
// made (Wine with no display).
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/win32_host.h"

namespace qav {
namespace {

std::optional<std::string> NoDrives(char /*letter*/) { return std::nullopt; }

bool HasVariable(const wchar_t* name) {
  return ::GetEnvironmentVariableW(name, nullptr, 0) != 0;
}

// False where asking for a console is known to fail only after a long wait:
// under Wine with no display, where AllocConsole waits some 20 seconds for a
// window that never comes. Wine is told by the export of its own ntdll.
bool ConsoleMayBeMade() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const bool wine = ntdll != nullptr &&
                    ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
  return !wine || HasVariable(L"DISPLAY") || HasVariable(L"WAYLAND_DISPLAY");
}

class Win32ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ConsoleMayBeMade()) {
      GTEST_SKIP() << "no console can be made here: Wine with no display";
    }
    ::FreeConsole();
    if (::AllocConsole() == 0) GTEST_SKIP() << "no console can be made here";
    output_ = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    input_ = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    // Wine with no display makes a console that takes no calls.
    DWORD mode = 0;
    if (::GetConsoleMode(output_, &mode) == 0 ||
        ::GetConsoleMode(input_, &mode) == 0) {
      GTEST_SKIP() << "the console made here takes no console calls";
    }
    ::SetStdHandle(STD_OUTPUT_HANDLE, output_);
    ::SetStdHandle(STD_INPUT_HANDLE, input_);
  }
  void TearDown() override {
    if (output_ != INVALID_HANDLE_VALUE) ::CloseHandle(output_);
    if (input_ != INVALID_HANDLE_VALUE) ::CloseHandle(input_);
    ::FreeConsole();
  }

  // The characters of the console's first `count` cells of row `row`.
  std::wstring Row(SHORT row, DWORD count) const {
    std::wstring cells(count, L'\0');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(output_, cells.data(), count, {0, row},
                                  &read);
    cells.resize(read);
    return cells;
  }

  HANDLE output_ = INVALID_HANDLE_VALUE;
  HANDLE input_ = INVALID_HANDLE_VALUE;
};

TEST_F(Win32ConsoleTest, TextIsShownAsUnicodeAndTheScreenIsCleared) {
  Win32Host host(NoDrives);
  EXPECT_FALSE(host.IsRedirected(StandardHandle::kOutput));
  EXPECT_FALSE(host.IsRedirected(StandardHandle::kInput));
  EXPECT_TRUE(host.TerminalTakesUtf8());
  host.WriteStandardOutput("junk");
  host.ClearTerminal();
  EXPECT_EQ(Row(0, 4), L"    ");
  // The console writer hands on code page 437 shown as UTF-8.
  host.WriteStandardOutput("\xe2\x95\x94\xe2\x95\x90 \xc3\xa9\r\n");
  EXPECT_EQ(Row(0, 4), L"\u2554\u2550 \u00e9");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_NE(::GetConsoleScreenBufferInfo(output_, &info), 0);
  EXPECT_EQ(info.dwCursorPosition.X, 0);
  EXPECT_EQ(info.dwCursorPosition.Y, 1);
}

TEST_F(Win32ConsoleTest, TheKeyWaitTakesCtrlCAsAKeyAndPutsTheModeBack) {
  DWORD before = 0;
  ASSERT_NE(::GetConsoleMode(input_, &before), 0);
  Win32Host host(NoDrives);
  // Typed after the pause, which discards what was typed before it.
  std::thread typist([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    INPUT_RECORD key{};
    key.EventType = KEY_EVENT;
    key.Event.KeyEvent.bKeyDown = TRUE;
    key.Event.KeyEvent.wRepeatCount = 1;
    key.Event.KeyEvent.wVirtualKeyCode = 'C';
    key.Event.KeyEvent.uChar.UnicodeChar = 3;  // Ctrl+C
    key.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
    DWORD written = 0;
    ::WriteConsoleInputW(input_, &key, 1, &written);
  });
  host.WaitForKey("");
  typist.join();
  DWORD after = 0;
  ASSERT_NE(::GetConsoleMode(input_, &after), 0);
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace qav
