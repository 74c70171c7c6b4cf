// Running the built program on Windows: a process of its own in a folder,
// with standard input from the null device and standard output and error
// each into a pipe. What needs a POSIX system (a pseudo-terminal, strace)
// is not offered here.
#include <windows.h>

#include <string>
#include <thread>

#include "tests/support/run_program.h"

namespace qav {
namespace {

constexpr DWORD kWaitMilliseconds = 60'000;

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

std::wstring Wide(const std::string& text) {
  return std::filesystem::path(text).wstring();
}

void Drain(HANDLE pipe, std::string& out) {
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) != 0 &&
         got > 0) {
    out.append(buffer, got);
  }
}

// Runs `program` with `arguments` in `folder`; standard handle `closed`
// (0, 1 or 2) is given none at all when it is not -1.
ProgramRun Run(const std::string& program, const std::filesystem::path& folder,
               const ProgramArguments& arguments, int closed) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out_read = nullptr;
  HANDLE out_write = nullptr;
  HANDLE err_read = nullptr;
  HANDLE err_write = nullptr;
  ::CreatePipe(&out_read, &out_write, &inherit, 0);
  ::CreatePipe(&err_read, &err_write, &inherit, 0);
  ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  HANDLE null_input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ,
                                    &inherit, OPEN_EXISTING, 0, nullptr);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = closed == 0 ? nullptr : null_input;
  startup.hStdOutput = closed == 1 ? nullptr : out_write;
  startup.hStdError = closed == 2 ? nullptr : err_write;

  std::wstring line;
  AppendQuoted(Wide(program), line);
  for (const std::string& argument : arguments) {
    line += L' ';
    AppendQuoted(Wide(argument), line);
  }
  PROCESS_INFORMATION process{};
  ProgramRun run;
  const bool started =
      ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW, nullptr, folder.wstring().c_str(),
                       &startup, &process) != 0;
  ::CloseHandle(out_write);
  ::CloseHandle(err_write);
  ::CloseHandle(null_input);
  if (started) {
    std::thread errors(Drain, err_read, std::ref(run.errors));
    Drain(out_read, run.output);
    errors.join();
    if (::WaitForSingleObject(process.hProcess, kWaitMilliseconds) ==
        WAIT_OBJECT_0) {
      DWORD status = 0;
      ::GetExitCodeProcess(process.hProcess, &status);
      run.exit_status = static_cast<int>(status);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  ::CloseHandle(out_read);
  ::CloseHandle(err_read);
  return run;
}

}  // namespace

ProgramRun RunRedirected(const std::string& program,
                         const std::filesystem::path& folder,
                         const ProgramArguments& arguments) {
  return Run(program, folder, arguments, -1);
}

ProgramRun RunWithHandleClosed(const std::string& program,
                               const std::filesystem::path& folder,
                               int closed) {
  return Run(program, folder, {}, closed);
}

bool CanInjectSystemCallFaults() { return false; }

}  // namespace qav
