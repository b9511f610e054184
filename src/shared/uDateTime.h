// Date-time values: floating day counts since 30 December 1899 (0 means never).
#pragma once

#include <cstdint>

namespace tnx {

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;
// Days from 1 January 1601 (the FILETIME epoch) to 30 December 1899.
constexpr double FileTimeEpochDays = 109205.0;
constexpr double FileTimeTicksPerDay = 864000000000.0;  // 100 ns ticks

// A FILETIME value as one 64-bit count of 100 ns ticks since 1 January 1601, and back.
// Neither converts between universal and local time.
TDateTime DateTimeFromFileTicks(uint64_t ticks);
uint64_t FileTicksFromDateTime(TDateTime dt);

bool IsValidDate(int year, int month, int day);
// Throws std::invalid_argument for a date or time out of range.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

struct TDateTimeParts {
  int year, month, day, hour, minute, second, msec;
};
TDateTimeParts DecodeDateTime(TDateTime dt);

}  // namespace tnx
