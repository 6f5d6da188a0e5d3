// SPDX-License-Identifier: GPL-3.0-or-later
// The figures' routines: the size and duration formats, day serials and the seconds between
// them, and the run-time loaded process-status library, over a simulated host.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "info/InfoStatus.h"
#include "platform/winbase/sysutils.h"
#include "tests/support/scoped_code_page.h"
#include "tests/support/simulated_host.h"

namespace {

using kbx::host::ScopedHost;
using kbx::host::SimulatedHost;

constexpr std::int64_t kTwoTo32 = std::int64_t{1} << 32;
constexpr std::int64_t kTwoTo40 = std::int64_t{1} << 40;

struct SizeCase {
  // An int, because a uint8_t would be printed as a character in the failure message.
  int kind;
  std::int64_t value;
  const char* text;
};

// Formats each case under a host with the given separators, which must be in force while
// FormatSize runs. The cases come as a pointer range because the tables differ in length.
void ExpectSizes(const char* thousands, const char* decimal, const SizeCase* begin,
                 const SizeCase* end) {
  SimulatedHost host;
  host.thousandsSeparator = thousands;
  host.decimalSeparator = decimal;
  ScopedHost scope(host);
  for (const SizeCase* c = begin; c != end; ++c) {
    EXPECT_EQ(FormatSize(static_cast<std::uint8_t>(c->kind), c->value), c->text)
        << "kind " << c->kind << " of " << c->value;
  }
}

TEST(FormatSize, KindsWithCommaAndPoint) {
  // 1,572,864 is 1.5 x 2^20. Kind 0 gives the bare number, 1 bytes, 2 whole kilobytes of 1,024,
  // and the other kinds tried, 3, 7 and 255, megabytes with two decimals. In whole KB 1,536 is 1.5
  // and becomes 2, while 1,535 stays at 1. 5,243 bytes are just over 0.005 MB and give 0.01; 5,242
  // are just under and give 0.00.
  const SizeCase cases[] = {
      {0, 1'572'864, "1,572,864"},
      {1, 1'572'864, "1,572,864 B"},
      {2, 1'572'864, "1,536 KB"},
      {3, 1'572'864, "1.50 MB"},
      {7, 1'572'864, "1.50 MB"},
      {255, 1'572'864, "1.50 MB"},
      {2, 1'536, "2 KB"},
      {2, 1'535, "1 KB"},
      {2, 4'294'967'295, "4,194,304 KB"},
      {0, 1'234'567, "1,234,567"},
      {1, 999, "999 B"},
      {3, 0, "0.00 MB"},
      {0, 0, "0"},
      {1, 0, "0 B"},
      {2, 0, "0 KB"},
      {0, 999, "999"},
      {0, 1'000, "1,000"},
      {0, 100'000, "100,000"},
      {0, 4'294'967'295, "4,294,967,295"},
      {0, kTwoTo32, "4,294,967,296"},
      {0, kTwoTo40, "1,099,511,627,776"},
      {2, kTwoTo40, "1,073,741,824 KB"},
      {3, kTwoTo40, "1,048,576.00 MB"},
      {3, 5 * kTwoTo32 + 3 * (kTwoTo32 / 4), "23,552.00 MB"},
      // Halves away from zero; the MB pattern rounds its second decimal.
      {2, 512, "1 KB"},
      {2, 511, "0 KB"},
      {2, 2'560, "3 KB"},
      {3, 131'072, "0.13 MB"},  // 0.125 exactly
      {3, 131'071, "0.12 MB"},
      {3, 5'242, "0.00 MB"},
      {3, 5'243, "0.01 MB"},
      {3, 1'048'575, "1.00 MB"},
      // Negative values, and no sign on a value that rounds to zero.
      {0, -1'234'567, "-1,234,567"},
      {2, -512, "-1 KB"},
      {2, -511, "0 KB"},
      {3, -131'072, "-0.13 MB"},
      {3, -1, "0.00 MB"},
      // The value becomes a double first.
      {0, (std::int64_t{1} << 53) + 1, "9,007,199,254,740,992"},
      {0, std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,808"},
      {0, std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
      {3, std::numeric_limits<std::int64_t>::max(), "8,796,093,022,208.00 MB"},
  };
  ExpectSizes(",", ".", std::begin(cases), std::end(cases));
}

TEST(FormatSize, PointForThousandsAndCommaForDecimals) {
  const SizeCase cases[] = {
      {3, 1'572'864, "1,50 MB"},   {2, 10'485'760, "10.240 KB"},
      {0, 1'234'567, "1.234.567"}, {3, kTwoTo40, "1.048.576,00 MB"},
      {3, 0, "0,00 MB"},
  };
  ExpectSizes(".", ",", std::begin(cases), std::end(cases));
}

TEST(FormatSize, UsesTheFirstWholeCharacterOfEachSeparator) {
  // The expected texts are in the case's code page, so the same quotation mark is three bytes in
  // UTF-8 and 81 66 in code page 932, and a character that 932 lacks becomes a question mark. Of a
  // longer separator just the first character is kept, even when it takes four bytes; an empty one
  // gives the comma or the point. The literals are split because a hex escape would swallow the
  // digits that follow it.
  const struct {
    const char* label;
    UINT codePage;
    const char* thousands;  // UTF-8, as the host gives it
    const char* decimal;
    const char* mb;     // kind 3 of 1,234,567,890
    const char* plain;  // kind 0 of 1,234,567
  } cases[] = {
      {"narrow no-break space", CP_UTF8, "\xE2\x80\xAF", ",",
       "1\xE2\x80\xAF"
       "177,38 MB",
       "1\xE2\x80\xAF"
       "234\xE2\x80\xAF"
       "567"},
      {"quotation mark", CP_UTF8, "\xE2\x80\x99", ".",
       "1\xE2\x80\x99"
       "177.38 MB",
       "1\xE2\x80\x99"
       "234\xE2\x80\x99"
       "567"},
      {"quotation mark in 932", CP_SHIFT_JIS, "\xE2\x80\x99", ".",
       "1\x81\x66"
       "177.38 MB",
       "1\x81\x66"
       "234\x81\x66"
       "567"},
      {"multi-byte decimal", CP_UTF8, " ", "\xD9\xAB",
       "1 177\xD9\xAB"
       "38 MB",
       "1 234 567"},
      {"more than one character", CP_UTF8, "\xC2\xA0x", "ab",
       "1\xC2\xA0"
       "177a38 MB",
       "1\xC2\xA0"
       "234\xC2\xA0"
       "567"},
      {"a pair of UTF-16 units", CP_UTF8, "\xF0\x9F\x98\x80!", ".",
       "1\xF0\x9F\x98\x80"
       "177.38 MB",
       "1\xF0\x9F\x98\x80"
       "234\xF0\x9F\x98\x80"
       "567"},
      {"empty settings", CP_UTF8, "", "", "1,177.38 MB", "1,234,567"},
      {"missing from 932", CP_SHIFT_JIS, "\xE2\x80\xAF", ",", "1?177,38 MB", "1?234?567"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedCodePage codePage(c.codePage);
    SimulatedHost host;
    host.thousandsSeparator = c.thousands;
    host.decimalSeparator = c.decimal;
    ScopedHost scope(host);
    EXPECT_EQ(FormatSize(3, 1'234'567'890), c.mb);
    EXPECT_EQ(FormatSize(0, 1'234'567), c.plain);
  }
}

TEST(FormatDuration, HoursMinutesSeconds) {
  // The hours are not wrapped into days: 90,061 = 25 x 3,600 + 61 gives 25:01:01. Below zero the
  // division cuts towards zero, so -61 has 0 hours and -1 for both minutes and seconds.
  const struct {
    std::int32_t seconds;
    const char* text;
  } cases[] = {
      {0, "0:00:00"},
      {59, "0:00:59"},
      {60, "0:01:00"},
      {3'599, "0:59:59"},
      {3'600, "1:00:00"},
      {86'399, "23:59:59"},
      {90'061, "25:01:01"},
      {std::numeric_limits<std::int32_t>::max(), "596523:14:07"},
      // Negative counts: each part keeps the sign of the count, and printf puts it before the
      // zero padding.
      {-1, "0:00:-01"},
      {-59, "0:00:-59"},
      {-61, "0:-01:-01"},
      {-3'600, "-1:00:00"},
      {-3'661, "-1:-01:-01"},
      {-90'061, "-25:-01:-01"},
      {std::numeric_limits<std::int32_t>::min(), "-596523:-14:-08"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
}

TEST(SystemTimeToDateTime, CountsDaysFromTheEndOf1899) {
  // Day 0 is 1899-12-30 and the fraction is the time of day, so noon on the 31st is 1.5. Before
  // day 0 the fraction still counts forward from midnight but is written away from zero: 06:00 on
  // the 29th is day -1 and a quarter, hence -1.25, not -0.75.
  const struct {
    SYSTEMTIME time;  // year, month, day of week (not read), day, hour, minute, second, ms
    double serial;
  } cases[] = {
      {{1899, 12, 0, 30, 0, 0, 0, 0}, 0.0},
      {{1899, 12, 0, 31, 12, 0, 0, 0}, 1.5},
      {{1900, 1, 0, 1, 0, 0, 0, 0}, 2.0},
      {{1900, 3, 0, 1, 0, 0, 0, 0}, 61.0},  // 1900 has no 29 February
      {{2024, 7, 3, 15, 18, 0, 0, 0}, 45488.75},
      {{2024, 7, 1, 15, 12, 0, 0, 300}, 45488.5 + 300.0 / 86'400'000},
      {{9999, 12, 5, 31, 0, 0, 0, 0}, 2'958'465.0},
      // Before 1899-12-30 the time of day is subtracted: the whole part stays the day.
      {{1899, 12, 0, 29, 6, 0, 0, 0}, -1.25},
      {{1899, 12, 0, 28, 18, 0, 0, 0}, -2.75},
      {{1601, 1, 1, 1, 0, 0, 5, 500}, -109'205.0 - 5.5 / 86'400},
      {{1, 1, 1, 1, 0, 0, 0, 0}, -693'593.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time.wYear << "-" << c.time.wMonth << "-" << c.time.wDay);
    EXPECT_DOUBLE_EQ(SystemTimeToDateTime(c.time), c.serial);
  }
}

TEST(SystemTimeToDateTime, RaisesOutsideTheCalendar) {
  // The message tells which half was refused: a year outside 1 to 9999, a month outside 1 to 12 or
  // a day the month lacks is a date error; an hour from 24, a minute or second from 60 or a
  // millisecond from 1,000 is a time error. 1900 was no leap year, so its 29 February is refused.
  const struct {
    SYSTEMTIME time;
    const char* message;
  } cases[] = {
      {{0, 12, 0, 31, 0, 0, 0, 0}, "Invalid argument to date encode"},
      {{10000, 1, 0, 1, 0, 0, 0, 0}, "Invalid argument to date encode"},
      {{30828, 9, 4, 14, 2, 48, 5, 477}, "Invalid argument to date encode"},
      {{2024, 0, 0, 1, 0, 0, 0, 0}, "Invalid argument to date encode"},
      {{2024, 13, 0, 1, 0, 0, 0, 0}, "Invalid argument to date encode"},
      {{2024, 1, 0, 0, 0, 0, 0, 0}, "Invalid argument to date encode"},
      {{2024, 4, 0, 31, 0, 0, 0, 0}, "Invalid argument to date encode"},
      {{1900, 2, 0, 29, 0, 0, 0, 0}, "Invalid argument to date encode"},
      {{2024, 1, 0, 1, 24, 0, 0, 0}, "Invalid argument to time encode"},
      {{2024, 1, 0, 1, 0, 60, 0, 0}, "Invalid argument to time encode"},
      {{2024, 1, 0, 1, 0, 0, 60, 0}, "Invalid argument to time encode"},
      {{2024, 1, 0, 1, 0, 0, 0, 1000}, "Invalid argument to time encode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time.wYear << "-" << c.time.wMonth << "-" << c.time.wDay
                                    << " " << c.time.wHour << ":" << c.time.wMinute);
    try {
      SystemTimeToDateTime(c.time);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
  // 2000 was a leap year, being divisible by 400, and the time is the last millisecond a day can
  // hold.
  EXPECT_NO_THROW(SystemTimeToDateTime({2000, 2, 2, 29, 23, 59, 59, 999}));
}

TEST(SecondsBetween, WholeSecondsInEitherOrder) {
  constexpr double kSecond = 1.0 / 86'400;
  // Swapping the arguments gives the same count, and a fraction of a second is dropped: 30.2 s
  // gives 30. Near day 45,488 neighbouring doubles lie about 0.6 microseconds apart, so a span of
  // 3,599 s may come out a hair short, and plain truncation could then lose a second. The last
  // span crosses day 0 and its seconds need more than 32 bits.
  const struct {
    double a, b;
    std::int64_t seconds;
  } cases[] = {
      {45'488.5, 45'488.5, 0},
      {45'488.5, 45'488.5 + 30.2 * kSecond, 30},
      {45'488.5 + 30.2 * kSecond, 45'488.5, 30},
      {45'488.5, 45'488.5 + 0.999 * kSecond, 0},
      // Whole seconds stay whole however the span falls among the doubles.
      {45'488.5 + 0.3 * kSecond, 45'488.5 + 3'599.3 * kSecond, 3'599},
      {45'000.123, 45'000.123 + 86'399 * kSecond, 86'399},
      {-109'205.0, 45'488.5, (45'488 + 109'205) * std::int64_t{86'400} + 43'200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SecondsBetween(c.a, c.b), c.seconds) << c.a << " and " << c.b;
  }
}

TEST(FileTimeSpanSeconds, IsTheCpuTimeInWholeSeconds) {
  constexpr std::uint64_t kUnitsPerSecond = 10'000'000;
  // Part seconds are dropped, not rounded: one unit short of 3,600 s is still 3,599. The last
  // count is beyond 2^32, which shows that this function returns the full number; the caption's
  // cut to 32 bits comes later.
  const struct {
    std::uint64_t units;
    std::int64_t seconds;
  } cases[] = {
      {0, 0},
      {9'999'999, 0},
      {55'000'000, 5},
      {3'599 * kUnitsPerSecond, 3'599},
      {3'600 * kUnitsPerSecond - 1, 3'599},
      {90'061 * kUnitsPerSecond + 9'999'999, 90'061},
      // 120,000 days and an hour less a second: a date after 1899-12-30.
      {(86'400 * std::uint64_t{120'000} + 3'599) * kUnitsPerSecond,
       86'400 * std::int64_t{120'000} + 3'599},
      {(std::uint64_t{1} << 32) * kUnitsPerSecond + 59 * kUnitsPerSecond,
       (std::int64_t{1} << 32) + 59},
  };
  for (const auto& c : cases) {
    const FILETIME span{static_cast<DWORD>(c.units), static_cast<DWORD>(c.units >> 32)};
    EXPECT_EQ(FileTimeSpanSeconds(span), c.seconds) << c.units;
  }
  // Ten thousand years of CPU time end past the year 9999.
  const std::uint64_t tooLong = 86'400 * kUnitsPerSecond * 366 * 10'000;
  EXPECT_THROW(
      FileTimeSpanSeconds({static_cast<DWORD>(tooLong), static_cast<DWORD>(tooLong >> 32)}),
      Exception);
}

// --- The process-status library ---

// A host that counts how often the module is asked for and the counters are read.
struct CountingHost {
  SimulatedHost host;
  int moduleQueries = 0;
  int counterReads = 0;
  // The hook keeps this object's address, so a CountingHost must stay where it was built. The
  // figures are nonzero so that a successful read can be told from a failed one.
  CountingHost() {
    host.processMemory.workingSetSize = 8 << 20;
    host.processMemory.pageFaultCount = 4242;
    host.figureHook = [this](std::string_view figure) {
      if (figure == "ProcessStatusModule") ++moduleQueries;
      if (figure == "ProcessMemory") ++counterReads;
    };
  }
};

// Clears the counters first, so figures left from an earlier call cannot pass for new ones, and
// fills in cb, the structure's size, before the call.
BOOL Query(ProcessStatusLibrary& library, PROCESS_MEMORY_COUNTERS& counters) {
  counters = {};
  counters.cb = sizeof counters;
  return library.GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
}

TEST(ProcessStatusLibrary, RetriesAMissingLibraryOnEveryCallThenKeepsIt) {
  CountingHost counting;
  counting.host.processStatusModule.present = false;
  ScopedHost scope(counting.host);
  ProcessStatusLibrary library;
  PROCESS_MEMORY_COUNTERS counters;

  // A failed load is not remembered: each call asks for the module again, returns FALSE and leaves
  // zeros, and never gets as far as reading the counters.
  for (int call = 1; call <= 3; ++call) {
    const int before = counting.moduleQueries;
    EXPECT_EQ(Query(library, counters), FALSE);
    EXPECT_GT(counting.moduleQueries, before) << "call " << call << " did not try to load";
    EXPECT_EQ(counters.WorkingSetSize, 0u);
    EXPECT_EQ(counters.PageFaultCount, 0u);
  }
  EXPECT_EQ(counting.counterReads, 0);

  counting.host.processStatusModule.present = true;
  EXPECT_EQ(Query(library, counters), TRUE);
  EXPECT_EQ(counters.WorkingSetSize, 8u << 20);
  EXPECT_EQ(counters.PageFaultCount, 4242u);

  // Loaded once: no more loads, even when the module could no longer be found.
  counting.host.processStatusModule.present = false;
  const int loaded = counting.moduleQueries;
  for (int call = 0; call < 3; ++call) EXPECT_EQ(Query(library, counters), TRUE);
  EXPECT_EQ(counting.moduleQueries, loaded);
  EXPECT_EQ(counting.counterReads, 4);
}

TEST(ProcessStatusLibrary, WithoutItsEntryGivesZerosAndCallsNothing) {
  CountingHost counting;
  // The module loads here but lacks the function. Unlike a missing module, this outcome is kept:
  // the first call looks it up, and later ones return FALSE without asking again.
  counting.host.processStatusModule.hasEntryPoint = false;
  ScopedHost scope(counting.host);
  ProcessStatusLibrary library;
  PROCESS_MEMORY_COUNTERS counters;
  EXPECT_EQ(Query(library, counters), FALSE);
  const int loaded = counting.moduleQueries;
  for (int call = 0; call < 3; ++call) {
    EXPECT_EQ(Query(library, counters), FALSE);
    EXPECT_EQ(counters.WorkingSetSize, 0u);
    EXPECT_EQ(counters.PageFaultCount, 0u);
  }
  EXPECT_EQ(counting.counterReads, 0);
  EXPECT_EQ(counting.moduleQueries, loaded) << "the library is loaded and looked up once";
}

TEST(ProcessStatusLibrary, AHandleBelow32IsAFailedLoad) {
  // 1 and 31 count as load errors and 32 is the lowest handle accepted. 0 leaves the choice to the
  // simulated host, which then gives a proper handle.
  const struct {
    std::uintptr_t handle;
    bool loads;
  } cases[] = {{1, false}, {31, false}, {32, true}, {0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handle);
    CountingHost counting;
    counting.host.processStatusModule.handle = c.handle;
    ScopedHost scope(counting.host);
    // A new library for each case, because one that has loaded would not look at the next handle.
    ProcessStatusLibrary library;
    PROCESS_MEMORY_COUNTERS counters;
    EXPECT_EQ(Query(library, counters), c.loads ? TRUE : FALSE);
    EXPECT_EQ(counting.counterReads, c.loads ? 1 : 0);
    EXPECT_EQ(counters.WorkingSetSize, c.loads ? 8u << 20 : 0u);
    // A failed load is tried again; once the system gives a proper handle, it is kept.
    counting.host.processStatusModule.handle = 0;
    const int before = counting.moduleQueries;
    EXPECT_EQ(Query(library, counters), TRUE);
    // A second query for the module comes just after a failed first load; a handle already
    // accepted is used again.
    EXPECT_EQ(counting.moduleQueries > before, !c.loads);
  }
}

TEST(ProcessStatusLibrary, PassesTheCallersSize) {
  SimulatedHost host;
  ScopedHost scope(host);
  ProcessStatusLibrary library;
  PROCESS_MEMORY_COUNTERS counters{};
  // A short size is refused and the full one accepted, so the size that counts is the caller's and
  // not one the library puts in itself.
  EXPECT_EQ(library.GetProcessMemoryInfo(GetCurrentProcess(), &counters, 40), FALSE);
  EXPECT_EQ(library.GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters), TRUE);
}

TEST(GetProcessMemoryInfo, TheProcessKeepsItsLibraryOnceLoaded) {
  SimulatedHost host;
  host.processMemory.peakWorkingSetSize = 12345;
  ScopedHost scope(host);
  PROCESS_MEMORY_COUNTERS counters{};
  // This free function uses a library shared by the whole process, which may already be loaded by
  // an earlier test; the call succeeds either way.
  ASSERT_EQ(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters), TRUE);
  EXPECT_EQ(counters.PeakWorkingSetSize, 12345u);
  host.processStatusModule.present = false;
  // Cleared so that the 12,345 checked next must come from the second call.
  counters = {};
  EXPECT_EQ(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters), TRUE);
  EXPECT_EQ(counters.PeakWorkingSetSize, 12345u);
}

}  // namespace
