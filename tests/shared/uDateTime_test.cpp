// Date-time values: day counts since 30 December 1899 and their FILETIME equivalents.
#include "uDateTime.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tnx;

// Pins the date-time encoding to known values, then checks that decoding and the FILETIME
// conversion lead back to the same moment. A value is a double: whole days since the epoch plus
// the time as a fraction of a day.
TEST(DateTime, EncodesKnownDays) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
  EXPECT_EQ(EncodeDate(2009, 1, 15), 39828.0);
  EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_THROW(EncodeDate(2023, 2, 29), std::invalid_argument);
  EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), std::invalid_argument);
}

TEST(DateTime, DecodesWhatItEncodes) {
  // The rows cover a day before the epoch, leap day 2000, the last millisecond of a day, which
  // must not roll over into the next, and the far end of the year range.
  const int dates[][7] = {{1899, 12, 30, 0, 0, 0, 0},   {1900, 3, 1, 23, 59, 59, 999},
                          {2000, 2, 29, 13, 45, 2, 123}, {2026, 12, 31, 0, 0, 0, 1},
                          {1601, 1, 1, 0, 0, 0, 0},      {9999, 12, 31, 23, 59, 59, 0}};
  for (const auto& d : dates) {
    TDateTimeParts p = DecodeDateTime(EncodeDateTime(d[0], d[1], d[2], d[3], d[4], d[5], d[6]));
    EXPECT_EQ(p.year, d[0]);
    EXPECT_EQ(p.month, d[1]);
    EXPECT_EQ(p.day, d[2]);
    EXPECT_EQ(p.hour, d[3]);
    EXPECT_EQ(p.minute, d[4]);
    EXPECT_EQ(p.second, d[5]);
    EXPECT_EQ(p.msec, d[6]);
  }
}

TEST(DateTime, FileTicksRoundTrip) {
  // Tick 0 is 1 January 1601, which lies 109205 days before day 0.
  EXPECT_EQ(DateTimeFromFileTicks(0), -109205.0);
  // 2009-01-15 13:45:02.123 UTC
  TDateTime dt = EncodeDateTime(2009, 1, 15, 13, 45, 2, 123);
  uint64_t ticks = FileTicksFromDateTime(dt);
  // 39828 + 109205 = 149033 days of 864000000000 ticks, plus 49502.123 seconds for 13:45:02.123.
  EXPECT_EQ(ticks, 128765007021230000ULL);
  EXPECT_NEAR(DateTimeFromFileTicks(ticks), dt, 1e-9);
}
