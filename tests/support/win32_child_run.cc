// SPDX-License-Identifier: MIT
// Running a program as a child on Windows: a process of its own in a
// folder, with standard input from the null device and standard output
// and error caught through pipes. What needs a POSIX system (a
// pseudo-terminal) is not offered here.
#include <windows.h>

#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_run.h"

namespace qav {
namespace {

// One argument as the C runtime's command line parser reads it back.
void AppendQuoted(const std::wstring& word, std::wstring& line) {
  if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) {
    line += word;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// The words of a command and its environment are UTF-8, so that a test can
// pass any name.
std::wstring Wide(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()))
      .wstring();
}

void Drain(HANDLE pipe, std::string& out) {
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) != 0 &&
         got > 0) {
    out.append(buffer, got);
  }
}

// The environment block of this process with `added` ("NAME=value") put
// after it, a later one of a name winning as the C runtime reads it.
std::wstring EnvironmentWith(const std::vector<std::string>& added) {
  std::wstring block;
  wchar_t* const inherited = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = inherited; *entry != L'\0';
       entry += std::wcslen(entry) + 1) {
    block.append(entry);
    block += L'\0';
  }
  ::FreeEnvironmentStringsW(inherited);
  for (const std::string& variable : added) {
    block += Wide(variable);
    block += L'\0';
  }
  block += L'\0';
  return block;
}

}  // namespace

// On Windows the tests run as the host's own programs (under Wine too), so
// the build's programs start as they are, with no emulator before them.
ChildRun RunChild(const ChildRequest& request) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out_read = nullptr;
  HANDLE out_write = nullptr;
  HANDLE err_read = nullptr;
  HANDLE err_write = nullptr;
  ::CreatePipe(&out_read, &out_write, &inherit, 0);
  ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  if (request.errors_apart) {
    ::CreatePipe(&err_read, &err_write, &inherit, 0);
    ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  }
  HANDLE null_input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ,
                                    &inherit, OPEN_EXISTING, 0, nullptr);

  const int closed = request.closed_handle;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = closed == 0 ? nullptr : null_input;
  startup.hStdOutput = closed == 1 ? nullptr : out_write;
  startup.hStdError =
      closed == 2 ? nullptr : (request.errors_apart ? err_write : out_write);

  std::wstring line;
  for (const std::string& word : request.command) {
    if (!line.empty()) line += L' ';
    AppendQuoted(Wide(word), line);
  }
  std::wstring environment = EnvironmentWith(request.environment);
  PROCESS_INFORMATION process{};
  ChildRun run;
  const bool started =
      ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT,
                       environment.data(), request.folder.wstring().c_str(),
                       &startup, &process) != 0;
  ::CloseHandle(out_write);
  if (err_write != nullptr) ::CloseHandle(err_write);
  ::CloseHandle(null_input);
  if (started) {
    // Both pipes are read while the time limit runs; a child killed at the
    // limit closes them.
    std::thread output(Drain, out_read, std::ref(run.output));
    std::thread errors;
    if (err_read != nullptr) {
      errors = std::thread(Drain, err_read, std::ref(run.errors));
    }
    const auto limit = static_cast<DWORD>(request.time_limit_ms);
    if (::WaitForSingleObject(process.hProcess, limit) != WAIT_OBJECT_0) {
      ::TerminateProcess(process.hProcess, 1);
      ::WaitForSingleObject(process.hProcess, INFINITE);
      run.timed_out = true;
    } else {
      DWORD status = 0;
      ::GetExitCodeProcess(process.hProcess, &status);
      run.exit_status = static_cast<int>(status);
      run.exited = true;
    }
    output.join();
    if (errors.joinable()) errors.join();
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  ::CloseHandle(out_read);
  if (err_read != nullptr) ::CloseHandle(err_read);
  return run;
}

}  // namespace qav
