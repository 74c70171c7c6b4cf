// SPDX-License-Identifier: MIT
// The viewer's output on a console: the console switched to control
// sequences and put back, the 16 colours as the console's own attributes
// where it takes no sequences, and qav40-view.exe --plain shown as UTF-16,
// each read back from the screen buffer. Needs the console the test was
// started on (under Wine, a terminal: `script` gives one); skipped without.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32_host.h"
#include "platform/win32_terminal.h"
#include "tests/support/scratch_dir.h"
#include "view/shown_text.h"
#include "view/terminal_form.h"

namespace qav {
namespace {

class ViewConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    output_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (::GetConsoleMode(output_, &mode) == 0) {
      GTEST_SKIP() << "standard output is no console";
    }
  }

  // Moves the cursor to the start of a fresh row and gives it.
  SHORT FreshRow() const {
    ::WriteConsoleW(output_, L"\n", 1, nullptr, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(output_, &info);
    return info.dwCursorPosition.Y;
  }

  // The first `count` cells of row `row`: characters and attributes.
  std::vector<CHAR_INFO> Cells(SHORT row, SHORT count) const {
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(count));
    SMALL_RECT region = {0, row, static_cast<SHORT>(count - 1), row};
    ::ReadConsoleOutputW(output_, cells.data(), {count, 1}, {0, 0}, &region);
    return cells;
  }

  std::wstring Characters(SHORT row, SHORT count) const {
    std::wstring characters;
    for (const CHAR_INFO& cell : Cells(row, count)) {
      characters += cell.Char.UnicodeChar;
    }
    return characters;
  }

  HANDLE output_ = INVALID_HANDLE_VALUE;
};

TEST_F(ViewConsoleTest, TheConsoleTakesControlSequencesUntilTheHostEnds) {
  DWORD before = 0;
  ASSERT_NE(::GetConsoleMode(output_, &before), 0);
  const DWORD without =
      before & ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  ASSERT_NE(::SetConsoleMode(output_, without), 0);
  {
    Win32Host host(NameRules::kAsGiven);
    EXPECT_EQ(host.PrepareColourTerminal(), TerminalColourRange::kTrueColour);
    DWORD during = 0;
    ::GetConsoleMode(output_, &during);
    EXPECT_NE(during & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0u);
    // Asked again, nothing more changes.
    EXPECT_EQ(host.PrepareColourTerminal(), TerminalColourRange::kTrueColour);
  }
  DWORD after = 0;
  ::GetConsoleMode(output_, &after);
  EXPECT_EQ(after, without);
  ::SetConsoleMode(output_, before);
}

std::atomic<bool> event_reached{false};

// The last handler of a console event: the test goes on.
BOOL WINAPI GoOn(DWORD /*event*/) {
  event_reached = true;
  return TRUE;
}

// Ctrl+C while the console is switched puts the mode back before the
// process ends.
TEST_F(ViewConsoleTest, AConsoleEventThatEndsTheRunPutsTheModeBackFirst) {
  DWORD before = 0;
  ASSERT_NE(::GetConsoleMode(output_, &before), 0);
  const DWORD without =
      before & ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  ASSERT_NE(::SetConsoleMode(output_, without), 0);
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  ::SetConsoleCtrlHandler(GoOn, TRUE);
  {
    Win32Host host(NameRules::kAsGiven);
    host.PrepareColourTerminal();
    ASSERT_NE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0), 0);
    for (int tries = 0; tries < 100 && !event_reached; ++tries) ::Sleep(50);
    EXPECT_TRUE(event_reached);
    DWORD after = 0;
    ::GetConsoleMode(output_, &after);
    EXPECT_EQ(after, without);
  }
  ::SetConsoleCtrlHandler(GoOn, FALSE);
  ::SetConsoleMode(output_, before);
}

// Each cell's attribute is its colour code's byte: the codes are the
// console's own attributes; with the blink bit read as blinking, which a
// console cannot show, the background is the dark one.
TEST_F(ViewConsoleTest, TheSixteenColoursBecomeTheConsolesAttributes) {
  const ShownText text = ReadShownText("@X1Fab@X4Ec@XCEd@X07\xdb");
  const struct {
    BlinkBit blink_bit;
    WORD last_colour;
  } kCases[] = {{BlinkBit::kBlink, 0x4E}, {BlinkBit::kBrightBackground, 0xCE}};
  for (const auto& c : kCases) {
    std::string form;
    AppendTerminalForm(text, {TerminalColours::kSixteen, c.blink_bit}, form);
    CONSOLE_SCREEN_BUFFER_INFO before{};
    ASSERT_NE(::GetConsoleScreenBufferInfo(output_, &before), 0);
    const SHORT row = FreshRow();
    EXPECT_EQ(WriteInConsoleAttributes(output_, form), 0u);
    const std::vector<CHAR_INFO> cells = Cells(row, 5);
    const std::wstring expected_characters = L"abcd\u2588";
    const WORD expected_attributes[] = {0x1F, 0x1F, 0x4E, c.last_colour, 0x07};
    for (std::size_t i = 0; i < cells.size(); ++i) {
      SCOPED_TRACE("cell " + std::to_string(i));
      EXPECT_EQ(cells[i].Char.UnicodeChar, expected_characters[i]);
      EXPECT_EQ(cells[i].Attributes, expected_attributes[i]);
    }
    CONSOLE_SCREEN_BUFFER_INFO after{};
    ::GetConsoleScreenBufferInfo(output_, &after);
    EXPECT_EQ(after.wAttributes, before.wAttributes);
  }
}

// The plain form, from the built viewer on this console: code page 437
// shown as its characters, through the console's UTF-16 calls.
TEST_F(ViewConsoleTest, ThePlainFormOfTheViewerShowsAsItsCharacters) {
  const std::wstring folder = std::filesystem::temp_directory_path().wstring();
  const std::wstring name = folder + L"\\qav-view-console-test.hed";
  {
    std::ofstream file(std::filesystem::path(name), std::ios::binary);
    file << "@X1F\xda\xc4\xbf\r\n\xb3\x01\xb3";
  }
  std::wstring line = L"\"" + FromStartFolder(QAV_VIEW_PROGRAM).wstring() +
                      L"\" --plain \"" + name + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const SHORT row = FreshRow();
  ASSERT_NE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, nullptr, &startup, &process),
            0);
  ::WaitForSingleObject(process.hProcess, 60'000);
  DWORD status = 1;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  std::filesystem::remove(std::filesystem::path(name));
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(Characters(row, 3), L"\u250c\u2500\u2510");
  EXPECT_EQ(Characters(static_cast<SHORT>(row + 1), 3), L"\u2502\u263a\u2502");
}

}  // namespace
}  // namespace qav
