// SPDX-License-Identifier: MIT
// The terminal, keyboard, standard output and standard error services of
// PosixHost.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/host_errors.h"
#include "platform/posix_host.h"

namespace qav {
namespace {

constexpr std::string_view kClearAndHome = "\x1b[H\x1b[2J";

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // what the handle does not take is lost
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

bool NamesUtf8(const char* locale) {
  if (locale == nullptr) return false;
  std::string upper(locale);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper.find("UTF-8") != std::string::npos ||
         upper.find("UTF8") != std::string::npos;
}

// The first of the locale variables that is set decides the encoding.
const char* CharacterLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

constexpr std::array<int, 5> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT,
                                               SIGTSTP};

// The terminal's settings while the wait for a key changes them: saved when
// the guard is made, put back when it ends, and put back too by a signal
// that ends the process meanwhile, which then ends it as it would have.
class TerminalSettingsGuard final {
 public:
  explicit TerminalSettingsGuard(const struct termios& saved) : saved_(saved) {
    active_ = this;
    struct sigaction action {};
    action.sa_handler = RestoreAndResignal;
    ::sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
      ::sigaction(kEndingSignals[i], &action, &saved_actions_[i]);
    }
  }

  // Puts the settings back once what was written has been sent on.
  ~TerminalSettingsGuard() {
    Restore(TCSADRAIN);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
      ::sigaction(kEndingSignals[i], &saved_actions_[i], nullptr);
    }
    active_ = nullptr;
  }

  TerminalSettingsGuard(const TerminalSettingsGuard&) = delete;
  TerminalSettingsGuard& operator=(const TerminalSettingsGuard&) = delete;

 private:
  void Restore(int when) const { ::tcsetattr(STDIN_FILENO, when, &saved_); }

  // At once: output held up by the terminal must not hold up the end.
  static void RestoreAndResignal(int signal_number) {
    if (active_ != nullptr) active_->Restore(TCSANOW);
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
  }

  // The guard the signal path puts back; one at a time.
  static inline const TerminalSettingsGuard* active_ = nullptr;

  const struct termios saved_;
  std::array<struct sigaction, kEndingSignals.size()> saved_actions_{};
};

void PauseBriefly() {
  struct timespec pause = {0, Host::kKeyWaitPauseMilliseconds * 1'000'000L};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

void ReadOneKey() {
  char key;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool PosixHost::IsRedirected(StandardHandle handle) {
  return handle == StandardHandle::kInput ? stdin_redirected_
                                          : stdout_redirected_;
}

bool PosixHost::TerminalTakesUtf8() { return NamesUtf8(CharacterLocale()); }

void PosixHost::WriteStandardOutput(std::string_view bytes) {
  WriteAll(STDOUT_FILENO, bytes);
}

void PosixHost::StoreStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) RaiseHostFailure(HostOperation::kReadStoreOrClose, errno);
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void PosixHost::WriteStandardError(std::string_view bytes) {
  WriteAll(STDERR_FILENO, bytes);
}

void PosixHost::ClearTerminal() {
  if (!stdout_redirected_) {
    WriteAll(STDOUT_FILENO, kClearAndHome);
    return;
  }
  const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;  // no terminal to clear
  WriteAll(tty, kClearAndHome);
  ::close(tty);
}

void PosixHost::WaitForKey(std::string_view after_key) {
  struct termios saved {};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) {
    ReadOneKey();
    WriteAll(STDOUT_FILENO, after_key);
    return;
  }
  const TerminalSettingsGuard guard(saved);
  struct termios keys = saved;
  // No echo, one key at a time, and Ctrl-C is a key like any other.
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  PauseBriefly();
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  ReadOneKey();
  WriteAll(STDOUT_FILENO, after_key);
}

}  // namespace qav
