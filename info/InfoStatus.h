// SPDX-License-Identifier: GPL-3.0-or-later
// The information dialog's figures: the machine's memory, the process's own counters and times,
// and the two formats that show them (TInfoForm::UpdateStatus, InfoStatus.cpp).
#pragma once
#include <cstdint>
#include <string>

#include "platform/win32/psapi.h"
#include "platform/win32/sysinfo.h"
#include "platform/winbase/types.h"

// A count as text, by kind: 0 "#,##0", 1 "#,##0 B", 2 value/1024 as "#,##0 KB", 3 and any higher
// value/1024/1024 as "#,##0.00 MB". Rounded halves away from zero; a value that rounds to zero
// has no sign. The separators are the first characters of the user's LOCALE_STHOUSAND and
// LOCALE_SDECIMAL, "," and "." when a setting cannot be read.
std::string FormatSize(std::uint8_t kind, std::int64_t value);

// Seconds as "h:mm:ss" ("%d:%2.2d:%2.2d"); hours do not wrap. Each part of a negative count
// keeps the count's sign ("0:-01:-05" for -65).
std::string FormatDuration(std::int32_t seconds);

// The day serial of a calendar date-time: its day counted from 1899-12-30 as the whole part and
// its time of day as the fraction (subtracted before that day, so that the fraction stays the
// time). Raises Exception for a date outside the years 1-9999 or that does not exist, or a time
// outside the day; the day of the week is not read.
double SystemTimeToDateTime(const SYSTEMTIME& SystemTime);

// The whole seconds between two day serials, in either order. A serial carries milliseconds, so
// the span is taken to the nearest millisecond before the seconds are counted.
std::int64_t SecondsBetween(double ANow, double AThen);

// A span given as a FILETIME (CPU time), in whole seconds however long it is: read as a date from
// 1601-01-01 and its day serial. Raises as SystemTimeToDateTime past the year 9999.
std::int64_t FileTimeSpanSeconds(const FILETIME& Span);

// The process-status library, loaded at run time. The first successful load is kept, with its
// entry point, for the life of the object and the library is never freed; a failed load (a null
// handle, or one below 32) is tried again at the next call. Without the library or its entry
// point the query returns FALSE and leaves the record as it was.
class ProcessStatusLibrary {
 public:
  BOOL GetProcessMemoryInfo(HANDLE Process, PROCESS_MEMORY_COUNTERS* ppsmemCounters, DWORD cb);

 private:
  HMODULE FModule = nullptr;
  GetProcessMemoryInfoProc FGetProcessMemoryInfo = nullptr;
};

// The process's memory counters through the process's one ProcessStatusLibrary.
BOOL GetProcessMemoryInfo(HANDLE Process, PROCESS_MEMORY_COUNTERS* ppsmemCounters, DWORD cb);
