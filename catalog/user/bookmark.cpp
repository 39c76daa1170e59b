/*
 * Converts between the desktop framework's day-counted date-time and the local-clock seconds that
 * bookmarks keep, and formats bookmark times for display.
 */
#include "catalog/user/bookmark.h"

#include <cmath>

#include "catalog/sys/text.h"

namespace catalog {

namespace {

// Days from 1899-12-30 to 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;
constexpr double kSecondsPerDay = 86400.0;

std::string dateText(int64_t seconds) { return sys::formatGermanDateTime(sys::localClockToTm(seconds)); }

}  // namespace

int64_t DateTimeToUnixTime(double dateTime) {
  // Example: 25569.5 days is half a day past 1970-01-01, so 0.5 × 86400 = 43200 seconds.
  return static_cast<int64_t>(std::nearbyint((dateTime - kUnixEpochDays) * kSecondsPerDay));
}

double UnixTimeToDateTime(int64_t seconds) { return kUnixEpochDays + static_cast<double>(seconds) / kSecondsPerDay; }

Tqv2Bookmark::Tqv2Bookmark() : fAddDate(sys::localClockSecondsNow()) {}

std::string Tqv2Bookmark::dateStrAdd() const { return dateText(fAddDate); }
// Only the modify and visit times show "-" for 0; the add time is always formatted.
std::string Tqv2Bookmark::dateStrModify() const { return fModify == 0 ? "-" : dateText(fModify); }
std::string Tqv2Bookmark::dateStrVisit() const { return fLastVisit == 0 ? "-" : dateText(fLastVisit); }

}  // namespace catalog
