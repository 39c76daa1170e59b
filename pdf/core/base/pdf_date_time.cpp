#include "pdf/core/base/pdf_date_time.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "pdf/core/base/pdf_number_text.h"

namespace pdf {
namespace {

std::string TwoDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

size_t RunLength(std::string_view text, size_t from) {
  size_t end = from;
  while (end < text.size() && (text[end] | 0x20) == (text[from] | 0x20)) ++end;
  return end - from;
}

}  // namespace

std::string FormatDateTimeA(std::string_view Format, const std::tm& DateTime) {
  std::string out;
  bool afterHour = false;
  size_t i = 0;
  while (i < Format.size()) {
    const char lower = static_cast<char>(Format[i] | 0x20);
    const size_t run = RunLength(Format, i);
    switch (lower) {
      case 'y': {
        const int year = DateTime.tm_year + 1900;
        if (run >= 3) {
          char buffer[16];
          std::snprintf(buffer, sizeof buffer, "%04d", year);
          out += buffer;
        } else {
          out += TwoDigits(year % 100);
        }
        afterHour = false;
        break;
      }
      case 'm': {
        const int value = afterHour ? DateTime.tm_min : DateTime.tm_mon + 1;
        out += run >= 2 ? TwoDigits(value) : std::to_string(value);
        afterHour = false;
        break;
      }
      case 'd':
        out += run >= 2 ? TwoDigits(DateTime.tm_mday) : std::to_string(DateTime.tm_mday);
        afterHour = false;
        break;
      case 'h':
        out += run >= 2 ? TwoDigits(DateTime.tm_hour) : std::to_string(DateTime.tm_hour);
        afterHour = true;
        break;
      case 'n':
        out += run >= 2 ? TwoDigits(DateTime.tm_min) : std::to_string(DateTime.tm_min);
        afterHour = false;
        break;
      case 's':
        out += run >= 2 ? TwoDigits(DateTime.tm_sec) : std::to_string(DateTime.tm_sec);
        afterHour = false;
        break;
      default:
        out.append(Format.substr(i, run));
        break;
    }
    i += run;
  }
  return out;
}

std::string PDFDateText(const std::tm& LocalTime, int64_t OffsetMinutes) {
  std::string suffix;
  if (OffsetMinutes == 0) {
    suffix = "Z";
  } else {
    const int64_t magnitude = OffsetMinutes < 0 ? -OffsetMinutes : OffsetMinutes;
    suffix = OffsetMinutes > 0 ? "+" : "-";
    suffix += FormatFloatA("00", static_cast<double>(magnitude / 60)) + "'";
    suffix += FormatFloatA("00", static_cast<double>(magnitude % 60)) + "'";
  }
  return "D:" + FormatDateTimeA("yyyymmdd", LocalTime) + FormatDateTimeA("hhmmss", LocalTime) + suffix;
}

std::string PDFDateNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) {
    gmtime_r(&now, &local);
    local.tm_gmtoff = 0;
  }
  return PDFDateText(local, local.tm_gmtoff / 60);
}

std::string NewUniqueName() {
  // Any generator of unique values serves; the system's random source does.
  std::random_device device;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08x", static_cast<unsigned>(device()));
  return buffer;
}

}  // namespace pdf
