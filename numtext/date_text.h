// SPDX-License-Identifier: MIT
// The update date as the header shows it: month, day and four-digit year.
#ifndef QAV_NUMTEXT_DATE_TEXT_H_
#define QAV_NUMTEXT_DATE_TEXT_H_

#include <string>

#include "platform/calendar_date.h"

namespace qav {

// "MM-DD-YYYY" for `date`: 3 January 1994 gives "01-03-1994".
// REQUIRES: a valid date with a year from 0 to 9999.
std::string DateText(CalendarDate date);

}  // namespace qav

#endif  // QAV_NUMTEXT_DATE_TEXT_H_
