#pragma once
// Dates and unique names of the PDF engine.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace pdf {

// The current local date and time as a PDF date string:
// "D:" yyyymmddhhmmss (24-hour clock) followed by "Z" when local time equals
// UTC, else by "+" or "-", two hour digits, "'", two minute digits and "'"
// (for example D:20240131154500+05'30').
std::string PDFDateNow();

// The same text for a given broken-down local time and its offset from UTC in
// minutes (east positive).
std::string PDFDateText(const std::tm& LocalTime, int64_t OffsetMinutes);

// Date-time formatting for the patterns the engine uses: "yyyy", "yy",
// "m"/"mm" (month; minutes right after an hour token), "d"/"dd", "h"/"hh",
// "n"/"nn" (minutes), "s"/"ss"; every other byte is copied.
std::string FormatDateTimeA(std::string_view Format, const std::tm& DateTime);

// Eight lower-case hexadecimal characters, new on every call.
std::string NewUniqueName();

}  // namespace pdf
