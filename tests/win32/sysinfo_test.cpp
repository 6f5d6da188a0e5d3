// SPDX-License-Identifier: GPL-3.0-or-later
// Memory status, the run-time loaded process-status module, process times, calendar conversion,
// the time zone record and the locale's separators, over a simulated host.
#include "platform/win32/sysinfo.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/win32/localeinfo.h"
#include "platform/win32/psapi.h"
#include "platform/winbase/errors.h"
#include "tests/support/scoped_code_page.h"
#include "tests/support/simulated_host.h"

namespace {

using kbx::host::CalendarTime;
using kbx::host::ScopedHost;
using kbx::host::SimulatedHost;

// Runs Win32-style system information calls against a scripted host and compares the returned
// values, records and last-error codes with worked figures. A test that needs a host fills a
// SimulatedHost first, then creates a ScopedHost over it and makes the calls; declared in that
// order, the scope is destroyed before the host it refers to. Table-driven tests do this afresh in
// each pass where the host's answers differ between cases. Most failure checks first set the last
// error to ERROR_SUCCESS, so a code left by an earlier call cannot pass, and many output records
// are pre-filled with 0xA5 to show which fields a call really writes.
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// Splits a count of 100-nanosecond units into the two halves of a FILETIME, low half first: the
// first cast drops the upper 32 bits, and the shift moves them down for the second.
FILETIME Units(std::uint64_t units) {
  return {static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

// Reverses the split above. The high half is widened to 64 bits before the shift, because shifting
// a 32-bit value by 32 is undefined.
std::uint64_t Units(const FILETIME& time) {
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// Goes through the same two lookups a program would use at run time. A null result covers both a
// missing module and a missing entry, so callers assert on it before calling through the pointer.
GetProcessMemoryInfoProc LoadEntry() {
  HMODULE module = LoadLibraryA("PSAPI.dll");
  if (module == nullptr) return nullptr;
  return reinterpret_cast<GetProcessMemoryInfoProc>(GetProcAddress(module, "GetProcessMemoryInfo"));
}

// --- Records ---

TEST(Records, HaveTheirSixtyFourBitWindowsLayout) {
  // Two DWORDs take 8 bytes and six 8-byte sizes take 48, giving 56. Callers compiled against this
  // record depend on the offsets as well as the total.
  EXPECT_EQ(sizeof(MEMORYSTATUS), 56u);
  EXPECT_EQ(offsetof(MEMORYSTATUS, dwTotalPhys), 8u);
  EXPECT_EQ(offsetof(MEMORYSTATUS, dwAvailVirtual), 48u);
  // 8 bytes of DWORDs plus eight 8-byte sizes make 72. The peak working set comes first among the
  // sizes, at offset 8, ahead of the current one.
  EXPECT_EQ(sizeof(PROCESS_MEMORY_COUNTERS), 72u);
  EXPECT_EQ(offsetof(PROCESS_MEMORY_COUNTERS, PeakWorkingSetSize), 8u);
  EXPECT_EQ(offsetof(PROCESS_MEMORY_COUNTERS, PeakPagefileUsage), 64u);
  EXPECT_EQ(sizeof(FILETIME), 8u);
  EXPECT_EQ(sizeof(SYSTEMTIME), 16u);
  // A 4-byte bias and 32 UTF-16 units of name put StandardDate at 4 + 64 = 68. Its 16 bytes lead
  // to StandardBias at 84, and a second name and date follow before DaylightBias at 168.
  EXPECT_EQ(sizeof(TIME_ZONE_INFORMATION), 172u);
  EXPECT_EQ(offsetof(TIME_ZONE_INFORMATION, StandardDate), 68u);
  EXPECT_EQ(offsetof(TIME_ZONE_INFORMATION, StandardBias), 84u);
  EXPECT_EQ(offsetof(TIME_ZONE_INFORMATION, DaylightBias), 168u);
}

// --- GlobalMemoryStatus ---

TEST(GlobalMemoryStatus, SetsItsOwnLengthAndKeepsFiguresAboveFourGiB) {
  SimulatedHost host;
  // Each figure is above 4 GiB, so a value passed through 32 bits anywhere would come out wrong.
  // 48 of the 64 GiB are in use, which gives the load of 75.
  host.memory = {64 * kGiB, 16 * kGiB, 72 * kGiB, 20 * kGiB, 128 * 1024 * kGiB, 100 * 1024 * kGiB};
  ScopedHost scope(host);
  // The incoming length is ignored: zero, too small, right and huge values all lead to a full
  // record with the length overwritten.
  for (DWORD length : {DWORD{0}, DWORD{32}, DWORD{sizeof(MEMORYSTATUS)}, DWORD{0xFFFFFFFF}}) {
    SCOPED_TRACE(length);
    MEMORYSTATUS status;
    std::memset(&status, 0xA5, sizeof status);
    status.dwLength = length;
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS));
    EXPECT_EQ(status.dwMemoryLoad, 75u);
    EXPECT_EQ(status.dwTotalPhys, 64 * kGiB);
    EXPECT_EQ(status.dwAvailPhys, 16 * kGiB);
    EXPECT_EQ(status.dwTotalPageFile, 72 * kGiB);
    EXPECT_EQ(status.dwAvailPageFile, 20 * kGiB);
    EXPECT_EQ(status.dwTotalVirtual, 128 * 1024 * kGiB);
    EXPECT_EQ(status.dwAvailVirtual, 100 * 1024 * kGiB);
  }
}

// The percentage is rounded down: 999 of 1000 in use is 99.9 and gives 99, while 1 of 1000 gives
// 0. A total of zero must not cause a division by zero, and more available than total (20 of 10)
// must give 0 instead of wrapping in unsigned arithmetic.
TEST(GlobalMemoryStatus, MemoryLoadIsThePercentInUse) {
  const struct {
    std::uint64_t total, avail;
    DWORD load;
  } cases[] = {
      {1000, 1000, 0}, {1000, 0, 100}, {1000, 1, 99}, {1000, 999, 0}, {0, 0, 0}, {10, 20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << " / " << c.avail);
    SimulatedHost host;
    host.memory.totalPhys = c.total;
    host.memory.availPhys = c.avail;
    ScopedHost scope(host);
    MEMORYSTATUS status{};
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwMemoryLoad, c.load);
  }
}

// --- The module table ---

TEST(LoadLibraryA, FindsTheProcessStatusModuleByAnyFormOfItsName) {
  SimulatedHost host;
  ScopedHost scope(host);
  // Matching ignores case, any leading directory and a missing .dll extension. Another extension,
  // a longer base name, an empty name or a trailing blank does not match.
  const struct {
    const char* name;
    bool found;
  } cases[] = {
      {"PSAPI.dll", true},     {"psapi.DLL", true},
      {"PsApi", true},         {"C:\\Windows\\System32\\psapi.dll", true},
      {"psapi.exe", false},    {"psapi2.dll", false},
      {"kernel32.dll", false}, {"", false},
      {"PSAPI.dll ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(ERROR_SUCCESS);
    HMODULE module = LoadLibraryA(c.name);
    EXPECT_EQ(module != nullptr, c.found);
    if (!c.found) {
      EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    }
  }
  // A null name is reported just like an unknown one, with ERROR_MOD_NOT_FOUND.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(LoadLibraryA, AnswersWhatTheHostOffers) {
  // The host decides separately whether the module loads and whether its entry exists. When both
  // succeed, the last error must stay as it was, hence ERROR_SUCCESS in the first row. A 0 in the
  // offer's last member still has to give a non-null module.
  const struct {
    const char* label;
    kbx::host::ModuleOffer offer;
    bool loads, hasEntry;
    DWORD error;
  } cases[] = {
      {"present", {true, true, 0}, true, true, ERROR_SUCCESS},
      {"missing", {false, true, 0}, false, false, ERROR_MOD_NOT_FOUND},
      {"without its entry", {true, false, 0}, true, false, ERROR_PROC_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SimulatedHost host;
    host.processStatusModule = c.offer;
    ScopedHost scope(host);
    SetLastError(ERROR_SUCCESS);
    HMODULE module = LoadLibraryA("PSAPI.dll");
    // The lookup is skipped for a null module, since GetProcAddress would replace
    // ERROR_MOD_NOT_FOUND with ERROR_INVALID_HANDLE.
    FARPROC entry = module ? GetProcAddress(module, "GetProcessMemoryInfo") : nullptr;
    EXPECT_EQ(module != nullptr, c.loads);
    EXPECT_EQ(entry != nullptr, c.hasEntry);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(LoadLibraryA, GivesTheHandleTheHostChose) {
  SimulatedHost host;
  // The value 31 points at no real object, so the calls have to treat a handle as a number to
  // compare and must not read through it.
  host.processStatusModule.handle = 31;
  ScopedHost scope(host);
  HMODULE module = LoadLibraryA("PSAPI.dll");
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(module), 31u);
  EXPECT_NE(GetProcAddress(module, "GetProcessMemoryInfo"), nullptr);
}

TEST(GetProcAddress, FindsEntriesByExactNameOnlyInLoadedModules) {
  SimulatedHost host;
  ScopedHost scope(host);
  HMODULE module = LoadLibraryA("PSAPI.dll");
  ASSERT_NE(module, nullptr);
  // The address of a local gives a non-null handle that LoadLibraryA never returned, so the
  // refusal cannot rest on a null check alone.
  int notAModule = 0;
  // Unlike module names, entry names are case-sensitive and must match in full. The module is
  // checked as well as the name: a valid name with a bad handle reports ERROR_INVALID_HANDLE, not
  // ERROR_PROC_NOT_FOUND.
  const struct {
    HMODULE module;
    const char* name;
    DWORD error;  // ERROR_SUCCESS: found
  } cases[] = {
      {module, "GetProcessMemoryInfo", ERROR_SUCCESS},
      {module, "getprocessmemoryinfo", ERROR_PROC_NOT_FOUND},
      {module, "GetProcessMemoryInfoA", ERROR_PROC_NOT_FOUND},
      {module, "EnumProcesses", ERROR_PROC_NOT_FOUND},
      {module, reinterpret_cast<const char*>(std::uintptr_t{1}), ERROR_PROC_NOT_FOUND},
      {nullptr, "GetProcessMemoryInfo", ERROR_INVALID_HANDLE},
      {&notAModule, "GetProcessMemoryInfo", ERROR_INVALID_HANDLE},
  };
  for (const auto& c : cases) {
    // Win32 takes a name pointer below 0x10000 as an ordinal number. Printing it as a string would
    // read from address 1, so the trace shows a fixed label instead.
    SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(c.name) < 0x10000 ? "(ordinal)" : c.name);
    SetLastError(ERROR_SUCCESS);
    FARPROC entry = GetProcAddress(c.module, c.name);
    EXPECT_EQ(entry != nullptr, c.error == ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(FreeLibrary, AcceptsOnlyLoadedModulesAndLeavesThemUsable) {
  SimulatedHost host;
  ScopedHost scope(host);
  HMODULE module = LoadLibraryA("psapi");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(FreeLibrary(module), TRUE);
  // The handle must go on working after a successful FreeLibrary; the call does not unload the
  // module or make its handle invalid.
  EXPECT_NE(GetProcAddress(module, "GetProcessMemoryInfo"), nullptr);
  int notAModule = 0;
  for (HMODULE other : {static_cast<HMODULE>(nullptr), static_cast<HMODULE>(&notAModule)}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(FreeLibrary(other), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

// --- GetProcessMemoryInfo, the module's entry ---

TEST(GetProcessMemoryInfoEntry, FillsTheRecordFromTheHost) {
  SimulatedHost host;
  // All the figures differ, so two swapped fields would show up. The host lists the current
  // working set before its peak, the reverse of the record's order, so a plain block copy would
  // not do.
  host.processMemory = {
      (std::uint64_t{1} << 32) + 7, 5 * kGiB, 6 * kGiB, 111, 222, 333, 444, 7 * kGiB, 9 * kGiB};
  ScopedHost scope(host);
  GetProcessMemoryInfoProc entry = LoadEntry();
  ASSERT_NE(entry, nullptr);
  PROCESS_MEMORY_COUNTERS counters{};
  ASSERT_EQ(entry(GetCurrentProcess(), &counters, sizeof counters), TRUE);
  EXPECT_EQ(counters.cb, sizeof counters);
  EXPECT_EQ(counters.PageFaultCount, 7u);  // a DWORD keeps the low 32 bits
  EXPECT_EQ(counters.WorkingSetSize, 5 * kGiB);
  EXPECT_EQ(counters.PeakWorkingSetSize, 6 * kGiB);
  EXPECT_EQ(counters.QuotaPagedPoolUsage, 111u);
  EXPECT_EQ(counters.QuotaPeakPagedPoolUsage, 222u);
  EXPECT_EQ(counters.QuotaNonPagedPoolUsage, 333u);
  EXPECT_EQ(counters.QuotaPeakNonPagedPoolUsage, 444u);
  EXPECT_EQ(counters.PagefileUsage, 7 * kGiB);
  EXPECT_EQ(counters.PeakPagefileUsage, 9 * kGiB);
}

// The size has to be at least that of the record, and the process has to be the current one. A
// larger size is accepted, so callers with a longer record still get the part known here. 40 bytes
// is what two DWORDs and eight 4-byte sizes would take.
TEST(GetProcessMemoryInfoEntry, ChecksTheSizeAndTheProcess) {
  SimulatedHost host;
  host.processMemory.workingSetSize = 4096;
  ScopedHost scope(host);
  GetProcessMemoryInfoProc entry = LoadEntry();
  ASSERT_NE(entry, nullptr);
  int other = 0;
  const struct {
    const char* label;
    HANDLE process;
    DWORD cb;
    DWORD error;  // ERROR_SUCCESS: filled
  } cases[] = {
      {"the record's size", GetCurrentProcess(), sizeof(PROCESS_MEMORY_COUNTERS), ERROR_SUCCESS},
      {"a larger size", GetCurrentProcess(), sizeof(PROCESS_MEMORY_COUNTERS) + 8, ERROR_SUCCESS},
      {"the 32-bit record's size", GetCurrentProcess(), 40, ERROR_INSUFFICIENT_BUFFER},
      {"one byte short", GetCurrentProcess(), sizeof(PROCESS_MEMORY_COUNTERS) - 1,
       ERROR_INSUFFICIENT_BUFFER},
      {"zero", GetCurrentProcess(), 0, ERROR_INSUFFICIENT_BUFFER},
      {"another process", &other, sizeof(PROCESS_MEMORY_COUNTERS), ERROR_INVALID_HANDLE},
      {"no process", nullptr, sizeof(PROCESS_MEMORY_COUNTERS), ERROR_INVALID_HANDLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PROCESS_MEMORY_COUNTERS counters[2]{};  // room for the larger size
    SetLastError(ERROR_SUCCESS);
    const BOOL ok = entry(c.process, counters, c.cb);
    EXPECT_EQ(ok == TRUE, c.error == ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), c.error);
    // A refused call must leave the record untouched, so the working set keeps its initial zero
    // instead of the host's 4096.
    EXPECT_EQ(counters[0].WorkingSetSize, c.error == ERROR_SUCCESS ? 4096u : 0u);
  }
  // A null record is refused even when the process and size are both right.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(entry(GetCurrentProcess(), nullptr, sizeof(PROCESS_MEMORY_COUNTERS)), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// --- Times ---

TEST(GetProcessTimes, GivesTheHostsTimesForTheCurrentProcessOnly) {
  SimulatedHost host;
  host.processTimes = {133655184003000000, 55000000, (std::int64_t{1} << 40) + 3};
  ScopedHost scope(host);
  FILETIME creation, exit, kernel, user;
  // The current process has not ended, so its exit time must be written as zero; the fill proves
  // the call stores it instead of skipping the field.
  std::memset(&exit, 0xA5, sizeof exit);
  ASSERT_EQ(GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user), TRUE);
  EXPECT_EQ(Units(creation), 133655184003000000u);
  EXPECT_EQ(Units(exit), 0u);
  EXPECT_EQ(Units(kernel), 55000000u);
  EXPECT_EQ(Units(user), (std::uint64_t{1} << 40) + 3);

  int other = 0;
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetProcessTimes(&other, &creation, &exit, &kernel, &user), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // The last error still holds ERROR_INVALID_HANDLE from the call before, so the next check also
  // shows that it is replaced.
  EXPECT_EQ(GetProcessTimes(GetCurrentProcess(), &creation, nullptr, &kernel, &user), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The pseudo handle has all bits set, that is, -1 as a pointer. The other tests pass it wherever
// the current process is meant.
TEST(GetCurrentProcess, IsThePseudoHandle) {
  EXPECT_EQ(GetCurrentProcess(), reinterpret_cast<HANDLE>(~std::uintptr_t{0}));
}

TEST(FileTimeToSystemTime, GivesTheProlepticGregorianDate) {
  // Units of 100 ns count from 1601-01-01, a Monday, with Sunday as day 0. One day is
  // 864,000,000,000 units. For 1970, 134,774 days is 3 more than a multiple of 7, so Monday moves
  // on to Thursday, 4. The row for 2000 is one millisecond before 1 March and needs the rule that
  // centuries divisible by 400 are leap years.
  const struct {
    std::uint64_t units;
    SYSTEMTIME time;  // year, month, day of week, day, hour, minute, second, milliseconds
  } cases[] = {
      {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
      {9'999, {1601, 1, 1, 1, 0, 0, 0, 0}},  // below a millisecond: dropped
      {55'000'000, {1601, 1, 1, 1, 0, 0, 5, 500}},
      {864'000'000'000, {1601, 1, 2, 2, 0, 0, 0, 0}},
      {94'353'120'000'000'000, {1899, 12, 6, 30, 0, 0, 0, 0}},
      {116'444'736'000'000'000, {1970, 1, 4, 1, 0, 0, 0, 0}},
      {125'963'423'999'990'000, {2000, 2, 2, 29, 23, 59, 59, 999}},
      {133'655'184'003'000'000, {2024, 7, 1, 15, 12, 0, 0, 300}},
      {0x7FFFFFFFFFFFFFFF, {30828, 9, 4, 14, 2, 48, 5, 477}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    const FILETIME file = Units(c.units);
    SYSTEMTIME time;
    std::memset(&time, 0xA5, sizeof time);
    ASSERT_EQ(FileTimeToSystemTime(&file, &time), TRUE);
    EXPECT_EQ(time.wYear, c.time.wYear);
    EXPECT_EQ(time.wMonth, c.time.wMonth);
    EXPECT_EQ(time.wDayOfWeek, c.time.wDayOfWeek);
    EXPECT_EQ(time.wDay, c.time.wDay);
    EXPECT_EQ(time.wHour, c.time.wHour);
    EXPECT_EQ(time.wMinute, c.time.wMinute);
    EXPECT_EQ(time.wSecond, c.time.wSecond);
    EXPECT_EQ(time.wMilliseconds, c.time.wMilliseconds);
  }
  // The top bit makes the count negative as a signed 64-bit number. The last row of the table, one
  // unit lower, is the largest value accepted.
  const FILETIME tooLate = Units(0x8000000000000000);
  SYSTEMTIME time{};
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(FileTimeToSystemTime(&tooLate, &time), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Clock, LocalTimeAndSystemTimeAreTheHosts) {
  SimulatedHost host;
  // The two clocks are set independently: 21:00:30.500 local against 12:00:30.500 for the system
  // time. A call that read the wrong one, or derived one from the other, would be noticed.
  host.localTimeNow = CalendarTime{2024, 7, 1, 15, 21, 0, 30, 500};
  host.systemTimeNow = 133655184305000000;
  ScopedHost scope(host);
  SYSTEMTIME local{};
  GetLocalTime(&local);
  EXPECT_EQ(local.wYear, 2024);
  EXPECT_EQ(local.wMonth, 7);
  EXPECT_EQ(local.wDayOfWeek, 1);
  EXPECT_EQ(local.wDay, 15);
  EXPECT_EQ(local.wHour, 21);
  EXPECT_EQ(local.wSecond, 30);
  EXPECT_EQ(local.wMilliseconds, 500);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  EXPECT_EQ(Units(now), 133655184305000000u);
}

// --- The time zone ---

TEST(GetTimeZoneInformation, TellsWhichTimeIsInForce) {
  // The in-force flag counts only if the zone has daylight time at all; the second row sets the
  // flag without it and must still give TIME_ZONE_ID_UNKNOWN.
  const struct {
    const char* label;
    bool hasDaylight, inForce;
    DWORD id;
  } cases[] = {
      {"no daylight time", false, false, TIME_ZONE_ID_UNKNOWN},
      {"no daylight time, flagged in force", false, true, TIME_ZONE_ID_UNKNOWN},
      {"standard time", true, false, TIME_ZONE_ID_STANDARD},
      {"daylight time", true, true, TIME_ZONE_ID_DAYLIGHT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SimulatedHost host;
    host.timeZone.bias = 300;
    host.timeZone.daylightBias = -60;
    host.timeZone.hasDaylightTime = c.hasDaylight;
    host.timeZone.daylightInForce = c.inForce;
    host.timeZone.standardName = "EST";
    host.timeZone.daylightName = "EDT";
    ScopedHost scope(host);
    TIME_ZONE_INFORMATION zone;
    // With the fill in place, a zone without daylight time must have its bias and name actively
    // cleared. The names must also be terminated, or reading them as strings would run on.
    std::memset(&zone, 0xA5, sizeof zone);
    EXPECT_EQ(GetTimeZoneInformation(&zone), c.id);
    EXPECT_EQ(zone.Bias, 300);
    EXPECT_EQ(zone.StandardBias, 0);
    EXPECT_EQ(std::u16string(zone.StandardName), u"EST");
    // Biases are minutes to add to local time to reach UTC: 300 in standard time, and 300 - 60 =
    // 240 in daylight time. The host's -60 and "EDT" must not leak through when the zone has no
    // daylight time.
    EXPECT_EQ(zone.DaylightBias, c.hasDaylight ? -60 : 0);
    EXPECT_EQ(std::u16string(zone.DaylightName), c.hasDaylight ? u"EDT" : u"");
  }
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetTimeZoneInformation(nullptr), TIME_ZONE_ID_INVALID);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The host gives a dated change, while the record wants a yearly rule: year 0, a weekday and its
// week in the month, where 5 means the last. Day 9 is in week (9 - 1) / 7 + 1 = 2. Day 25 of March
// would be week 4, but 25 + 7 passes 31, so it becomes 5. Day 22 of February 2024 stays 4 because
// the 29th still follows; the month's real length in that year matters.
TEST(GetTimeZoneInformation, GivesTheChangesAsWeekdaysOfTheMonth) {
  const struct {
    CalendarTime change;
    WORD month, dayOfWeek, week, hour;
  } cases[] = {
      {{2025, 3, 0, 9, 2, 0, 0, 0}, 3, 0, 2, 2},     // second Sunday
      {{2025, 11, 0, 2, 2, 0, 0, 0}, 11, 0, 1, 2},   // first Sunday
      {{2025, 3, 0, 30, 2, 0, 0, 0}, 3, 0, 5, 2},    // last Sunday, the fifth
      {{2026, 3, 0, 29, 2, 0, 0, 0}, 3, 0, 5, 2},    // last Sunday, the fifth
      {{2029, 3, 0, 25, 2, 0, 0, 0}, 3, 0, 5, 2},    // last Sunday, only the fourth
      {{2029, 10, 0, 28, 3, 0, 0, 0}, 10, 0, 5, 3},  // last Sunday, the fourth
      {{2024, 2, 4, 22, 1, 0, 0, 0}, 2, 4, 4, 1},    // fourth Thursday, not the last in 2024
      {{2024, 2, 4, 29, 1, 0, 0, 0}, 2, 4, 5, 1},    // the leap day, a fifth Thursday
      {{2025, 4, 0, 6, 3, 0, 0, 0}, 4, 0, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.change.year << "-" << c.change.month << "-" << c.change.day);
    SimulatedHost host;
    host.timeZone.hasDaylightTime = true;
    host.timeZone.daylightDate = c.change;
    host.timeZone.standardDate = c.change;
    ScopedHost scope(host);
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    // Both changes were given the same date, so one set of expected values checks the two
    // conversions.
    for (const SYSTEMTIME& date : {zone.DaylightDate, zone.StandardDate}) {
      EXPECT_EQ(date.wYear, 0);
      EXPECT_EQ(date.wMonth, c.month);
      EXPECT_EQ(date.wDayOfWeek, c.dayOfWeek);
      EXPECT_EQ(date.wDay, c.week);
      EXPECT_EQ(date.wHour, c.hour);
    }
  }
}

TEST(GetTimeZoneInformation, CutsLongNamesWithoutSplittingACharacter) {
  SimulatedHost host;
  // The name field holds 31 units and a terminator. After 30 letters only one unit is left, but
  // the four-byte UTF-8 character needs a surrogate pair, so it is dropped whole and 30 units
  // remain. The plain 40-letter name fills all 31.
  host.timeZone.standardName = std::string(30, 'a') + "\xF0\x9F\x98\x80";  // 30 + a pair
  host.timeZone.hasDaylightTime = true;
  host.timeZone.daylightName = std::string(40, 'b');
  ScopedHost scope(host);
  TIME_ZONE_INFORMATION zone;
  std::memset(&zone, 0xA5, sizeof zone);
  GetTimeZoneInformation(&zone);
  EXPECT_EQ(std::u16string(zone.StandardName), std::u16string(30, u'a'));
  EXPECT_EQ(std::u16string(zone.DaylightName), std::u16string(31, u'b'));
}

// --- GetLocaleInfoA ---

struct SeparatorCase {
  const char* label;
  UINT codePage;
  const char* utf8;  // the host's separator
  std::string ansi;  // what the call copies, without its NUL
};

TEST(GetLocaleInfoA, CopiesTheSeparatorWholeInTheAnsiCodePage) {
  const SeparatorCase cases[] = {
      {"comma", CP_UTF8, ",", ","},
      {"empty", CP_UTF8, "", ""},
      {"narrow no-break space", CP_UTF8, "\xE2\x80\xAF", "\xE2\x80\xAF"},
      {"right single quotation mark", CP_UTF8, "\xE2\x80\x99", "\xE2\x80\x99"},
      {"two characters", CP_UTF8, "\xC2\xA0.", "\xC2\xA0."},
      {"quotation mark in 932", CP_SHIFT_JIS, "\xE2\x80\x99", "\x81\x66"},
      {"no-break space, missing from 932", CP_SHIFT_JIS, "\xE2\x80\xAF", "?"},
      {"comma in 932", CP_SHIFT_JIS, ",", ","},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedCodePage codePage(c.codePage);
    SimulatedHost host;
    // Both separators get the same text, so each requested type below has the same expected
    // result.
    host.thousandsSeparator = c.utf8;
    host.decimalSeparator = c.utf8;
    ScopedHost scope(host);
    // The count includes the terminator and is in bytes of the ANSI code page, not characters. The
    // quotation mark needs 3 + 1 = 4 in UTF-8 but 2 + 1 = 3 in 932, and an empty separator still
    // needs 1.
    const int needed = static_cast<int>(c.ansi.size()) + 1;
    // The no-user-override flag must be accepted and make no difference to the answer.
    for (LCTYPE type :
         {LOCALE_STHOUSAND, LOCALE_SDECIMAL, LOCALE_STHOUSAND | LOCALE_NOUSEROVERRIDE}) {
      for (LCID locale : {LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT}) {
        // A size of 0 asks only for the length needed, and the buffer may then be null.
        EXPECT_EQ(GetLocaleInfoA(locale, type, nullptr, 0), needed);
        char exact[16];
        std::memset(exact, '#', sizeof exact);
        EXPECT_EQ(GetLocaleInfoA(locale, type, exact, needed), needed);
        EXPECT_EQ(std::string(exact), c.ansi);
        // The byte just past the reported length must keep its fill, so a write beyond the given
        // size is caught.
        EXPECT_EQ(exact[needed], '#');
      }
    }
  }
}

TEST(GetLocaleInfoA, RefusesASmallBufferAndLeavesItAlone) {
  SimulatedHost host;
  host.thousandsSeparator = "\xE2\x80\xAF";
  ScopedHost scope(host);
  // The separator takes three bytes and a terminator, so 4 are needed. Size 3 is the telling case:
  // the text alone would fit. Size 0 is left out because it is a length query, not a failure.
  for (int size : {1, 2, 3}) {
    SCOPED_TRACE(size);
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buffer, size), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // All eight bytes are compared, so neither a partial character nor a lone terminator may be
    // written before the refusal.
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, '#'));
  }
}

TEST(GetLocaleInfoA, RefusesOtherLocalesAndSettings) {
  SimulatedHost host;
  ScopedHost scope(host);
  char buffer[8];
  // A wrong locale, a negative size, or a null buffer with a non-zero size gives
  // ERROR_INVALID_PARAMETER; a setting other than the two separators gives ERROR_INVALID_FLAGS.
  // Each row has a single thing wrong, so the table does not fix which error wins when several
  // apply.
  const struct {
    LCID locale;
    LCTYPE type;
    char* data;
    int size;
    DWORD error;
  } cases[] = {
      {0x0409, LOCALE_STHOUSAND, buffer, 8, ERROR_INVALID_PARAMETER},
      {0, LOCALE_STHOUSAND, buffer, 8, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buffer, -1, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, nullptr, 8, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, 0x10, buffer, 8, ERROR_INVALID_FLAGS},  // LOCALE_SGROUPING
      {LOCALE_USER_DEFAULT, 0, buffer, 8, ERROR_INVALID_FLAGS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.locale << " " << c.type << " " << c.size);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetLocaleInfoA(c.locale, c.type, c.data, c.size), 0);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

}  // namespace
