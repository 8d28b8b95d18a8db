// DateText: the local date and time text of the "datetime" and "datetimems" prefix items.
//
// The form is "YYYY/MM/DD hh:mm:ss", with ".mmm" after it for the milliseconds. A thread converts
// the time of a second once, in the time zone the environment names at that conversion, and keeps
// the text while the lines it writes fall in that second; each thread has its own text.
#ifndef ZIR_SRC_CORE_LOGGING_DATETEXT_H
#define ZIR_SRC_CORE_LOGGING_DATETEXT_H

#include "core/platform/Platform.h"

#include <cstddef>
#include <ctime>
#include <string_view>

namespace ZIR {
namespace Internal {

// Room for the date text of any std::tm, NUL included.
constexpr std::size_t kDateTextCapacity = 80;

// Writes t as "YYYY/MM/DD hh:mm:ss", NUL-terminated, and returns the length: the full year
// (tm_year + 1900) as a plain decimal number, month (tm_mon + 1), day, hour, minute and second as
// two digits each, with a leading "0" below 10. Fields out of their ranges are written as they
// are (a negative one with its sign); every std::tm fits.
std::size_t formatDateTime(const std::tm& t, char (&text)[kDateTextCapacity]);

// Appends ".mmm" to the date text of the first `length` characters of text: the milliseconds
// (0 to 999; others are clamped) as three digits, NUL-terminated; returns the new length. Room
// for it is always left (kDateTextCapacity holds the widest date text and four characters more).
std::size_t appendMilliseconds(char (&text)[kDateTextCapacity], std::size_t length, int milliseconds);

// The date text of the second now: the calling thread's cached text while now is the second it
// was made for, else a fresh conversion that replaces it. Valid until the thread's next call of
// any function below.
std::string_view dateTextAt(std::time_t now);

// The date text of now.seconds with ".mmm" for now.milliseconds, from the same per-second cache.
std::string_view dateTextMsAt(const Internal::Platform::CalendarTimeMs& now);

// The text of the current calendar time, to the second or with the milliseconds: what the
// prefix of a line shows.
std::string_view currentDateText(bool withMilliseconds);

} // namespace Internal
} // namespace ZIR

#endif
