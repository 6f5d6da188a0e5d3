// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/sysinfo.h"

#include <cstring>
#include <string>

#include "platform/host/host.h"
#include "platform/winbase/codepage.h"
#include "platform/winbase/errors.h"

namespace {

// FILETIME units are 100 ns long, so 10,000 of them make a millisecond.
constexpr std::int64_t kUnitsPerMillisecond = 10'000;
constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// 1601-01-01 is this many days before 1970-01-01.
constexpr std::int64_t kDaysFrom1601To1970 = 134'774;

// Splits the count into halves: 0x100000002 becomes low 2 and high 1.
FILETIME ToFileTime(std::int64_t units) {
  const auto value = static_cast<std::uint64_t>(units);
  return {static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

bool IsLeapYear(int year) {
  // 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The remainder keeps the index inside the table for months above 12; months start at 1.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[(month - 1) % 12];
}

// The proleptic Gregorian year, month and day of a count of days since 1970-01-01.
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
  days += 719'468;  // from 0000-03-01, so that the leap day ends each cycle's year
  // An era is 400 years, or 146,097 days. Division truncates toward zero, so negative counts are
  // shifted first to round down: day -1 falls in era -1, not 0.
  const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146'097);
  // Removes the leap days before dividing by 365, which keeps the year within 0 to 399. For
  // 1970-01-01, era is 4 and dayOfEra 135,080: (135,080 - 92 + 3 - 0) / 365 = 369.
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  // Continuing that example: 135,080 - (134,685 + 92 - 3) = 306 days after 1 March.
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Five months from March on take 153 days, which lets integer arithmetic replace a month table.
  // Day 306 gives (1530 + 2) / 153 = 10, which is January, and the day below is 306 - 306 + 1 = 1.
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;  // March is 0
  day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  // January and February belong to the year that began the previous March, hence the extra 1: 369
  // + 1600 + 1 = 1970.
  year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

SYSTEMTIME ToSystemTime(const kbx::host::CalendarTime& time) {
  SYSTEMTIME result{};
  result.wYear = static_cast<WORD>(time.year);
  result.wMonth = static_cast<WORD>(time.month);
  result.wDayOfWeek = static_cast<WORD>(time.dayOfWeek);
  result.wDay = static_cast<WORD>(time.day);
  result.wHour = static_cast<WORD>(time.hour);
  result.wMinute = static_cast<WORD>(time.minute);
  result.wSecond = static_cast<WORD>(time.second);
  result.wMilliseconds = static_cast<WORD>(time.milliseconds);
  return result;
}

// A yearly change in the record's own form: year 0, and the day as the weekday's occurrence in
// the month, 5 standing for the last.
SYSTEMTIME YearlyChange(const kbx::host::CalendarTime& time) {
  SYSTEMTIME result = ToSystemTime(time);
  // A month out of range marks no usable date and gives an all-zero record; the test also protects
  // the table lookup below.
  if (time.month < 1 || time.month > 12) return {};
  result.wYear = 0;
  // If a week later falls outside the month, this is the weekday's last occurrence, even when it
  // is also the fourth. In a 31-day month the 25th gives 5, while the 24th gives 23 / 7 + 1 = 4.
  result.wDay = time.day + 7 > DaysInMonth(time.year, time.month)
                    ? 5
                    : static_cast<WORD>((time.day - 1) / 7 + 1);
  result.wMilliseconds = 0;
  return result;
}

// Copies a zone name, cut to 31 UTF-16 units without splitting a pair, NUL-terminated.
void CopyName(const std::string& utf8, WCHAR (&name)[32]) {
  std::u16string wide = Utf8ToWide(utf8);
  if (wide.size() > 31) {
    wide.resize(31);
    // A high surrogate at the end has lost its other half to the cut, so it goes too, leaving 30
    // units.
    if (wide.back() >= 0xD800 && wide.back() <= 0xDBFF) wide.pop_back();
  }
  std::memcpy(name, wide.data(), wide.size() * sizeof(WCHAR));
  // At most 31 units remain, so the terminator lands inside the array.
  name[wide.size()] = 0;
}

}  // namespace

void GlobalMemoryStatus(MEMORYSTATUS* buffer) {
  if (buffer == nullptr) return;
  const kbx::host::MemoryFacts facts = kbx::host::CurrentHost().Memory();
  buffer->dwLength = sizeof(MEMORYSTATUS);
  // The first test avoids a division by zero, and the second an unsigned subtraction that would
  // wrap. With 8000 in total and 2000 available, the load is 6000 * 100 / 8000 = 75.
  buffer->dwMemoryLoad =
      facts.totalPhys == 0 || facts.availPhys >= facts.totalPhys
          ? 0
          : static_cast<DWORD>((facts.totalPhys - facts.availPhys) * 100 / facts.totalPhys);
  buffer->dwTotalPhys = facts.totalPhys;
  buffer->dwAvailPhys = facts.availPhys;
  buffer->dwTotalPageFile = facts.totalPageFile;
  buffer->dwAvailPageFile = facts.availPageFile;
  buffer->dwTotalVirtual = facts.totalVirtual;
  buffer->dwAvailVirtual = facts.availVirtual;
}

HANDLE GetCurrentProcess() {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
}

BOOL GetProcessTimes(HANDLE hProcess, FILETIME* lpCreationTime, FILETIME* lpExitTime,
                     FILETIME* lpKernelTime, FILETIME* lpUserTime) {
  // The handle is checked first, so a wrong handle with null outputs reports ERROR_INVALID_HANDLE.
  if (hProcess != GetCurrentProcess()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!lpCreationTime || !lpExitTime || !lpKernelTime || !lpUserTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const kbx::host::ProcessTimeFacts facts = kbx::host::CurrentHost().ProcessTimes();
  *lpCreationTime = ToFileTime(facts.creation);
  *lpExitTime = ToFileTime(0);
  *lpKernelTime = ToFileTime(facts.kernel);
  *lpUserTime = ToFileTime(facts.user);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, SYSTEMTIME* lpSystemTime) {
  // With the top bit clear the value fits a signed 64-bit integer and is not negative, so the
  // divisions and remainders below need no correction for sign.
  if (!lpFileTime || !lpSystemTime || (lpFileTime->dwHighDateTime & 0x80000000u) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::int64_t units = static_cast<std::int64_t>(
      (std::uint64_t{lpFileTime->dwHighDateTime} << 32) | lpFileTime->dwLowDateTime);
  const std::int64_t milliseconds = units / kUnitsPerMillisecond;
  const std::int64_t days = milliseconds / kMillisecondsPerDay;
  std::int64_t timeOfDay = milliseconds % kMillisecondsPerDay;
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  // CivilFromDays counts from 1970, so the day count from 1601 is moved to that origin.
  CivilFromDays(days - kDaysFrom1601To1970, year, month, day);
  lpSystemTime->wYear = static_cast<WORD>(year);
  lpSystemTime->wMonth = static_cast<WORD>(month);
  // Day 0 gives 1, which is Monday when Sunday is 0.
  lpSystemTime->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  lpSystemTime->wDay = static_cast<WORD>(day);
  // Each step takes the whole units and leaves the remainder to the next: 3,723,004 ms becomes 1
  // hour, 2 minutes, 3 seconds and 4 ms.
  lpSystemTime->wHour = static_cast<WORD>(timeOfDay / 3'600'000);
  timeOfDay %= 3'600'000;
  lpSystemTime->wMinute = static_cast<WORD>(timeOfDay / 60'000);
  timeOfDay %= 60'000;
  lpSystemTime->wSecond = static_cast<WORD>(timeOfDay / 1000);
  lpSystemTime->wMilliseconds = static_cast<WORD>(timeOfDay % 1000);
  return TRUE;
}

void GetSystemTimeAsFileTime(FILETIME* lpSystemTimeAsFileTime) {
  if (lpSystemTimeAsFileTime) {
    *lpSystemTimeAsFileTime = ToFileTime(kbx::host::CurrentHost().SystemTimeNow());
  }
}

void GetLocalTime(SYSTEMTIME* lpSystemTime) {
  if (lpSystemTime) *lpSystemTime = ToSystemTime(kbx::host::CurrentHost().LocalTimeNow());
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* lpTimeZoneInformation) {
  if (!lpTimeZoneInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  const kbx::host::TimeZoneFacts facts = kbx::host::CurrentHost().TimeZone();
  TIME_ZONE_INFORMATION& zone = *lpTimeZoneInformation;
  // Clearing first means that the early return below leaves the daylight name, both change dates
  // and the daylight bias at zero.
  std::memset(&zone, 0, sizeof zone);
  zone.Bias = facts.bias;
  zone.StandardBias = facts.standardBias;
  CopyName(facts.standardName, zone.StandardName);
  // Standard name and biases are already filled in here, so they are valid for zones without
  // daylight time too.
  if (!facts.hasDaylightTime) return TIME_ZONE_ID_UNKNOWN;
  CopyName(facts.daylightName, zone.DaylightName);
  zone.StandardDate = YearlyChange(facts.standardDate);
  zone.DaylightDate = YearlyChange(facts.daylightDate);
  zone.DaylightBias = facts.daylightBias;
  return facts.daylightInForce ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}
