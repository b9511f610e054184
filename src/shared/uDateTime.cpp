// Date-time arithmetic on day counts since 30 December 1899.
#include "uDateTime.h"

#include <cmath>
#include <stdexcept>

namespace tnx {

// Converts between day counts, FILETIME ticks and calendar fields, using only arithmetic and no
// shared state. The whole part of a value is the day and the fraction is the time, handled apart
// and rounded to milliseconds wherever a value is taken apart. EncodeDateTime and DecodeDateTime
// agree that before day 0 the fraction still counts forward from midnight, although the number is
// negative.
TDateTime DateTimeFromFileTicks(uint64_t ticks) {
  // Whole days and the remainder separately, so the fraction keeps its millisecond precision.
  const uint64_t perDay = static_cast<uint64_t>(FileTimeTicksPerDay);
  double days = static_cast<double>(ticks / perDay) - FileTimeEpochDays;
  double frac = static_cast<double>(ticks % perDay) / FileTimeTicksPerDay;
  return days + frac;
}

uint64_t FileTicksFromDateTime(TDateTime dt) {
  double days = dt + FileTimeEpochDays;
  // Ticks are unsigned, so anything at or before 1 January 1601 becomes 0.
  if (days <= 0) return 0;
  double whole = std::floor(days);
  // A fraction that rounds up to 86400000 ms needs no special case, as the sum below then lands on
  // the next midnight. One millisecond is 10000 ticks.
  uint64_t ms = static_cast<uint64_t>(std::llround((days - whole) * MSecsPerDay));
  return static_cast<uint64_t>(whole) * static_cast<uint64_t>(FileTimeTicksPerDay) + ms * 10000ULL;
}

static bool IsLeapYear(int y) { return (y % 4 == 0) && ((y % 100 != 0) || (y % 400 == 0)); }

static int DaysInMonth(int y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (m == 2 && IsLeapYear(y)) ? 29 : days[m - 1];
}

bool IsValidDate(int year, int month, int day) {
  // The month test must come before DaysInMonth, which uses the month as an array index.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

TDateTime EncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) throw std::invalid_argument("Invalid argument to date encode");
  long days = day;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  long y = year - 1;
  // Adds the full years before this one with their leap days. For 1 January 1900, y is 1899: 1 +
  // 693135 + 474 - 18 + 4 = 693596, which gives day 2.
  days += y * 365 + y / 4 - y / 100 + y / 400;
  return static_cast<double>(days - 693594L);  // 693594 = days from 0001-01-01 to 1899-12-30, plus one
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
    throw std::invalid_argument("Invalid argument to time encode");
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / MSecsPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  TDateTime d = EncodeDate(year, month, day);
  TDateTime t = EncodeTime(hour, minute, second, msec);
  // Below zero the time is subtracted: 06:00 on day -1 is -1.25, which DecodeDateTime splits into
  // day -1 and 0.25.
  return d >= 0 ? d + t : d - t;
}

TDateTimeParts DecodeDateTime(TDateTime dt) {
  TDateTimeParts p{};
  // Milliseconds since the epoch, rounded, so 0.9999999 of a day does not read as 23:59:59.999.
  double whole = std::trunc(dt);
  long long ms = std::llround(std::fabs(dt - whole) * MSecsPerDay);
  long long days = static_cast<long long>(whole);
  // Rounding can reach a full day. It is carried to the day count, away from zero, so that hour
  // never becomes 24.
  if (ms >= static_cast<long long>(MSecsPerDay)) {
    ms -= static_cast<long long>(MSecsPerDay);
    days += dt >= 0 ? 1 : -1;
  }
  p.msec = static_cast<int>(ms % 1000);
  p.second = static_cast<int>((ms / 1000) % 60);
  p.minute = static_cast<int>((ms / 60000) % 60);
  p.hour = static_cast<int>(ms / 3600000);

  long long n = days + 693594LL - 1;  // days since 0001-01-01
  // Days before 1 January of year 1 are read as that date.
  if (n < 0) n = 0;
  int y = 1;
  long long d400 = n / 146097;
  n %= 146097;
  long long d100 = n / 36524;
  // The last day of a 400-year cycle, such as 31 December 2000, leaves n = 146096, and 146096 /
  // 36524 is 4. It still belongs to the fourth century, index 3.
  if (d100 == 4) d100 = 3;
  n -= d100 * 36524;
  long long d4 = n / 1461;
  n %= 1461;
  long long d1 = n / 365;
  // The same holds for the last day of a leap year: 1460 / 365 is 4, yet the day lies in the year
  // with index 3.
  if (d1 == 4) d1 = 3;
  n -= d1 * 365;
  y += static_cast<int>(d400 * 400 + d100 * 100 + d4 * 4 + d1);
  int m = 1;
  while (n >= DaysInMonth(y, m)) {
    n -= DaysInMonth(y, m);
    ++m;
  }
  p.year = y;
  p.month = m;
  p.day = static_cast<int>(n) + 1;
  return p;
}

}  // namespace tnx
