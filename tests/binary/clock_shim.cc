// SPDX-License-Identifier: MIT
// A preloaded library that sets the program's clock: every reading of the
// real-time clock gives QAV_CLOCK_SECONDS (seconds since 1970-01-01 00:00
// UTC, up to 64 bits) in place of the machine's time. Other clocks are
// read as they are.
//
// Compiled with the program's own flags, so that the names below are those
// the program calls: on a 32-bit host built for 64-bit times, `time` and
// `clock_gettime` are the C library's 64-bit entries (__time64,
// __clock_gettime64).
#include <stdlib.h>
#include <sys/time.h>
#include <time.h>

#include <cstdint>

#include "tests/binary/next_symbol.h"

namespace {

// The clock set, or false when QAV_CLOCK_SECONDS is not set.
bool SetClock(time_t& seconds) {
  const char* text = getenv("QAV_CLOCK_SECONDS");
  if (text == nullptr) return false;
  seconds = static_cast<time_t>(strtoll(text, nullptr, 10));
  return true;
}

bool IsRealTime(clockid_t clock) {
  return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE;
}

}  // namespace

extern "C" {

time_t time(time_t* out) {
  time_t now = 0;
  if (!SetClock(now)) {
    static auto real = NEXT(time);
    return real(out);
  }
  if (out != nullptr) *out = now;
  return now;
}

int clock_gettime(clockid_t clock, struct timespec* now) {
  time_t seconds = 0;
  if (!IsRealTime(clock) || !SetClock(seconds)) {
    static auto real = NEXT(clock_gettime);
    return real(clock, now);
  }
  now->tv_sec = seconds;
  now->tv_nsec = 0;
  return 0;
}

int gettimeofday(struct timeval* now, void* zone) {
  time_t seconds = 0;
  if (!SetClock(seconds)) {
    static auto real = NEXT(gettimeofday);
    return real(now, zone);
  }
  now->tv_sec = seconds;
  now->tv_usec = 0;
  return 0;
}

}  // extern "C"
