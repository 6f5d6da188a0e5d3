// SPDX-License-Identifier: GPL-3.0-or-later
// Memory status, the process's times, the clock and the time zone, answered from the host's
// figures (the Linux host: /proc, getrusage, the tz database).
// Records keep the Windows fields and size fields; pointer-sized fields follow our 64-bit build,
// so figures above 4 GiB are true. No call here keeps state between calls.
#pragma once
#include "platform/winbase/types.h"

// --- Memory status ---

struct MEMORYSTATUS {
  DWORD dwLength;          // set by GlobalMemoryStatus to sizeof(MEMORYSTATUS)
  DWORD dwMemoryLoad;      // percent of physical memory in use: 100 * (1 - avail / total)
  SIZE_T dwTotalPhys;      // /proc/meminfo MemTotal
  SIZE_T dwAvailPhys;      // /proc/meminfo MemAvailable (MemFree on kernels without it)
  SIZE_T dwTotalPageFile;  // MemTotal + SwapTotal: all the memory that can be committed
  SIZE_T dwAvailPageFile;  // MemAvailable + SwapFree
  SIZE_T dwTotalVirtual;   // RLIMIT_AS, at most the 47-bit user address space (unlimited: that)
  SIZE_T dwAvailVirtual;   // dwTotalVirtual less /proc/self/status VmSize
};
static_assert(sizeof(MEMORYSTATUS) == 8 + 6 * sizeof(SIZE_T));

// Fills the record and sets its dwLength, whatever the caller put there (as the system does);
// nothing else to report. A null record is ignored.
void GlobalMemoryStatus(MEMORYSTATUS* buffer);

// --- The process ---

// The pseudo-handle (HANDLE)-1 that stands for the calling process; nothing to close.
HANDLE GetCurrentProcess();

// --- Times ---

// A count of 100-nanosecond intervals; as a point in time, since 1601-01-01 00:00 UTC.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// A calendar date and time; wDayOfWeek counts from Sunday (0).
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// Creation (the start time in /proc/self/stat after the boot instant), exit (zero: the process is
// running), kernel and user CPU time (getrusage). Only the current process's pseudo-handle is
// known: any other handle gives FALSE with ERROR_INVALID_HANDLE; null outputs give
// ERROR_INVALID_PARAMETER.
BOOL GetProcessTimes(HANDLE hProcess, FILETIME* lpCreationTime, FILETIME* lpExitTime,
                     FILETIME* lpKernelTime, FILETIME* lpUserTime);

// The proleptic Gregorian date and time of a FILETIME, to the millisecond (sub-millisecond units
// are dropped). Values with the top bit set give FALSE with ERROR_INVALID_PARAMETER.
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, SYSTEMTIME* lpSystemTime);

// Now, UTC, as a FILETIME (CLOCK_REALTIME).
void GetSystemTimeAsFileTime(FILETIME* lpSystemTimeAsFileTime);

// Now, in local time (localtime_r: the tz database, TZ or /etc/localtime), to the millisecond.
void GetLocalTime(SYSTEMTIME* lpSystemTime);

// --- The time zone ---

constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;  // the zone has no daylight-saving time
constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

// UTC = local time + Bias, plus StandardBias or DaylightBias for the time in force (minutes).
// A change date has wYear 0, the month, the weekday, its week in wDay (1-5, 5 the last) and the
// wall clock in the time then ending; all zero for a zone without daylight time.
struct TIME_ZONE_INFORMATION {
  LONG Bias;                // minus tm_gmtoff / 60 of the zone's standard time
  WCHAR StandardName[32];   // tm_zone of standard time ("CET", "JST"), not Windows' long names
  SYSTEMTIME StandardDate;  // this year's change to standard time, found with localtime_r
  LONG StandardBias;        // always 0
  WCHAR DaylightName[32];   // tm_zone of daylight time; empty without it
  SYSTEMTIME DaylightDate;  // this year's change to daylight time, found with localtime_r
  LONG DaylightBias;        // minus the difference of the two tm_gmtoff values / 60; 0 without
};
static_assert(sizeof(TIME_ZONE_INFORMATION) == 172);

// Fills the whole record and returns which time is in force: TIME_ZONE_ID_UNKNOWN for a zone that
// never changes, else TIME_ZONE_ID_STANDARD or TIME_ZONE_ID_DAYLIGHT. A null record gives
// TIME_ZONE_ID_INVALID with ERROR_INVALID_PARAMETER.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* lpTimeZoneInformation);
