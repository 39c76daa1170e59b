#include "pdf/core/base/pdf_date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace pdf {
namespace {

std::tm SampleTime() {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 31;
  t.tm_hour = 7;
  t.tm_min = 5;
  t.tm_sec = 9;
  return t;
}

TEST(DateTimeTest, PDFDateTextSuffixes) {
  EXPECT_EQ(PDFDateText(SampleTime(), 330), "D:20240131070509+05'30'");
  EXPECT_EQ(PDFDateText(SampleTime(), -180), "D:20240131070509-03'00'");
  EXPECT_EQ(PDFDateText(SampleTime(), 0), "D:20240131070509Z");
  EXPECT_EQ(PDFDateText(SampleTime(), -570), "D:20240131070509-09'30'");
}

TEST(DateTimeTest, FormatDateTimeReadsMinutesAfterHours) {
  EXPECT_EQ(FormatDateTimeA("yyyymmdd", SampleTime()), "20240131");
  EXPECT_EQ(FormatDateTimeA("hhmmss", SampleTime()), "070509");
  EXPECT_EQ(FormatDateTimeA("yy-m-d h:nn", SampleTime()), "24-1-31 7:05");
}

// PDFDateNow takes the offset from the zone in TZ (POSIX zone texts, so that
// no time-zone database is needed).
TEST(DateTimeTest, PDFDateNowFollowsTheLocalZone) {
  const char* saved = std::getenv("TZ");
  const std::string savedValue = saved != nullptr ? saved : "";
  struct Case {
    const char* zone;
    const char* suffix;
  } cases[] = {{"IST-5:30", "+05'30'"}, {"<-03>3", "-03'00'"}, {"UTC0", "Z"}, {"<-0330>3:30", "-03'30'"}};
  for (const auto& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    const std::string date = PDFDateNow();
    const std::string suffix = c.suffix;
    ASSERT_EQ(date.size(), 16 + suffix.size()) << date;
    EXPECT_EQ(date.substr(0, 2), "D:");
    EXPECT_EQ(date.find_first_not_of("0123456789", 2), 16u) << date;
    EXPECT_EQ(date.substr(16), suffix) << c.zone;
  }
  if (saved != nullptr) {
    setenv("TZ", savedValue.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(DateTimeTest, NewUniqueNameIsEightHexDigitsAndChanges) {
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    const std::string name = NewUniqueName();
    EXPECT_EQ(name.size(), 8u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
    names.insert(name);
  }
  EXPECT_GT(names.size(), 45u);
}

}  // namespace
}  // namespace pdf
