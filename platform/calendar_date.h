// SPDX-License-Identifier: MIT
// A day of the calendar, as the host's clock gives it: apart from the host,
// so that what shows a date need not include the host.
#ifndef QAV_PLATFORM_CALENDAR_DATE_H_
#define QAV_PLATFORM_CALENDAR_DATE_H_

namespace qav {

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

}  // namespace qav

#endif  // QAV_PLATFORM_CALENDAR_DATE_H_
