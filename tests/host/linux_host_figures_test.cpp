// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux host's figures against the same facts read here by other means: /proc by line
// search, sysinfo(2), getrusage(2), clock_gettime(2), localtime_r and newlocale. System-wide
// figures move while the test reads them, so a figure must fall between readings taken around it.
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "platform/host/linux_host.h"

namespace {

using kbx::host::CalendarTime;
using kbx::host::LinuxHost;

// Compares each figure of LinuxHost with the same fact obtained another way. Figures that move are
// bracketed: a reading before, the host's figure, a reading after, through Between where other
// activity can disturb them and directly where the clock or CPU time only runs forward. Address
// limits, time zone and locale variables belong to the whole process, so scope guards set them for
// one case and put them back. The separator tests need two locales that the suite finds or builds
// once, and are skipped without them.
constexpr std::uint64_t kMiB = 1 << 20;
constexpr std::uint64_t kGiB = 1 << 30;
// 2^47 less one page of 4096 bytes, the most a process can map in the 47-bit user half of the
// address space.
constexpr std::uint64_t kUserAddressSpace = (std::uint64_t{1} << 47) - 4096;
// Times are counted in units of 100 nanoseconds, as in a Windows FILETIME.
constexpr std::int64_t kUnitsPerSecond = 10'000'000;
// A FILETIME starts in 1601 and Unix time in 1970, 11,644,473,600 seconds later; adding this turns
// one into the other.
constexpr std::int64_t kUnixEpochUnits = 11'644'473'600 * kUnitsPerSecond;

// "Key: <n> kB" of a /proc file, in bytes.
std::uint64_t ProcKib(const char* path, const char* key) {
  std::ifstream in(path);
  // The colon is part of the match, so a key that merely begins with the same letters is passed
  // over. A line "VmPTE: 52 kB" gives 52 * 1024 = 53248.
  const std::string prefix = std::string(key) + ":";
  for (std::string line; std::getline(in, line);) {
    unsigned long long kib = 0;
    if (line.compare(0, prefix.size(), prefix) == 0 &&
        std::sscanf(line.c_str() + prefix.size(), "%llu", &kib) == 1) {
      return kib * 1024;
    }
  }
  // Marks the test as failed without leaving it, since a fatal check cannot be used in a function
  // that returns a value.
  ADD_FAILURE() << path << " has no " << key;
  return 0;
}

std::uint64_t Status(const char* key) {
  return ProcKib("/proc/self/status", key);
}
std::uint64_t Meminfo(const char* key) {
  return ProcKib("/proc/meminfo", key);
}

// The word struct is needed: the function sysinfo has the same name and hides the type.
struct sysinfo SystemInfo() {
  struct sysinfo info {};
  EXPECT_EQ(sysinfo(&info), 0);
  return info;
}

rusage Usage() {
  rusage usage{};
  EXPECT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
  return usage;
}

// A microsecond is ten units: 1 s and 500,000 us give 10,000,000 + 5,000,000 = 15,000,000.
std::int64_t Units(const timeval& time) {
  return std::int64_t{time.tv_sec} * kUnitsPerSecond + std::int64_t{time.tv_usec} * 10;
}

// Whether the host's figure lies between two readings taken around it, widened by `slack`, on
// one of a few attempts (other processes change the system's figures meanwhile).
testing::AssertionResult Between(const std::function<std::uint64_t()>& reading,
                                 const std::function<std::uint64_t()>& figure,
                                 std::uint64_t slack) {
  std::ostringstream last;
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::uint64_t before = reading();
    const std::uint64_t value = figure();
    const std::uint64_t after = reading();
    // The figure may have risen or fallen between the readings, so they are put in order first.
    const std::uint64_t low = std::min(before, after), high = std::max(before, after);
    // The slack is added on the left, not taken from low, because an unsigned low smaller than the
    // slack would wrap round. With readings 100 and 120 and a slack of 10, values from 90 to 130
    // pass.
    if (value + slack >= low && value <= high + slack) return testing::AssertionSuccess();
    // Only the last attempt is reported if none succeeds.
    last.str("");
    last << value << " is not within " << slack << " of [" << low << ", " << high << "]";
  }
  return testing::AssertionFailure() << last.str();
}

// --- Memory ---

TEST(LinuxHostMemory, AgreesWithSysinfoAndMeminfo) {
  LinuxHost host;
  const struct sysinfo info = SystemInfo();
  const auto facts = host.Memory();
  // The kernel counts memory in blocks of mem_unit bytes; the count is widened before multiplying
  // so that the product cannot overflow.
  EXPECT_EQ(facts.totalPhys, std::uint64_t{info.totalram} * info.mem_unit);
  EXPECT_EQ(facts.totalPhys, Meminfo("MemTotal"));
  // The page file figure follows Windows in covering memory and swap together, not swap alone.
  EXPECT_EQ(facts.totalPageFile, (std::uint64_t{info.totalram} + info.totalswap) * info.mem_unit);
  EXPECT_LE(facts.availPhys, facts.totalPhys);
  EXPECT_LE(facts.availPageFile, facts.totalPageFile);

  EXPECT_TRUE(Between([] { return Meminfo("MemAvailable"); },
                      [&] { return host.Memory().availPhys; }, 4 * kMiB));
  EXPECT_TRUE(Between([] { return std::uint64_t{SystemInfo().freeswap} * SystemInfo().mem_unit; },
                      [&] {
                        // Both figures come from one call, so their difference is the free swap at
                        // one moment; two calls could differ by a change in available memory.
                        const auto memory = host.Memory();
                        return memory.availPageFile - memory.availPhys;
                      },
                      4 * kMiB));
}

// Sets the soft address-space limit for a scope.
class ScopedAddressLimit {
 public:
  // Only the soft limit changes. A process without privileges may not raise its hard limit again,
  // so lowering that one could not be undone by the destructor.
  explicit ScopedAddressLimit(rlim_t limit) {
    getrlimit(RLIMIT_AS, &saved_);
    rlimit changed = saved_;
    changed.rlim_cur = limit;
    applied_ = setrlimit(RLIMIT_AS, &changed) == 0;
  }
  ~ScopedAddressLimit() { setrlimit(RLIMIT_AS, &saved_); }
  bool Applied() const { return applied_; }

 private:
  rlimit saved_{};
  bool applied_ = false;
};

TEST(LinuxHostMemory, VirtualIsTheAddressLimitLessWhatIsMapped) {
  LinuxHost host;
  rlimit current{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &current), 0);
  // Above what is mapped already (sanitizer builds map terabytes of shadow memory).
  const std::uint64_t roomy = Status("VmSize") + 4 * kGiB;
  // The expected total is the smaller of the limit and the address space: 2^48 is beyond what can
  // be mapped, so it counts for no more than unlimited does.
  const struct {
    const char* label;
    rlim_t limit;
    std::uint64_t total;
  } cases[] = {
      {"unlimited", RLIM_INFINITY, kUserAddressSpace},
      {"limited", roomy, roomy},
      {"beyond the address space", std::uint64_t{1} << 48, kUserAddressSpace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The soft limit cannot go above the hard one, so a case the environment rules out is passed
    // over and not failed.
    if (current.rlim_max != RLIM_INFINITY && c.limit > current.rlim_max) {
      std::printf("skipped %s: the hard limit is lower\n", c.label);
      continue;
    }
    // Lives for one round of the loop, so the next case starts from the process's own limit again.
    ScopedAddressLimit limit(c.limit);
    ASSERT_TRUE(limit.Applied());
    EXPECT_EQ(host.Memory().totalVirtual, c.total);
    // What is left is the total less VmSize, all that is mapped whether touched or not.
    EXPECT_TRUE(Between([&] { return c.total - Status("VmSize"); },
                        [&] { return host.Memory().availVirtual; }, kMiB));
  }
}

// --- The process's memory ---

TEST(LinuxHostProcessMemory, AgreesWithStatusAndGetrusage) {
  LinuxHost host;
  EXPECT_TRUE(Between([] { return Status("VmRSS"); },
                      [&] { return host.ProcessMemory().workingSetSize; }, kMiB));
  EXPECT_TRUE(Between([] { return Status("VmHWM"); },
                      [&] { return host.ProcessMemory().peakWorkingSetSize; }, kMiB));
  // Private memory is what no file backs: the anonymous pages in memory and those swapped out.
  EXPECT_TRUE(Between([] { return Status("RssAnon") + Status("VmSwap"); },
                      [&] { return host.ProcessMemory().pagefileUsage; }, kMiB));
  // The size of the page tables takes the place of the paged pool. It is a small figure, hence the
  // slack of 64 KiB in place of a megabyte.
  EXPECT_TRUE(Between([] { return Status("VmPTE"); },
                      [&] { return host.ProcessMemory().quotaPagedPoolUsage; }, 64 * 1024));
  // Faults only grow: the host's count lies between two counts of getrusage, exactly.
  EXPECT_TRUE(Between(
      [] {
        const rusage usage = Usage();
        return static_cast<std::uint64_t>(usage.ru_minflt + usage.ru_majflt);
      },
      [&] { return host.ProcessMemory().pageFaultCount; }, 0));

  // One reading for all the comparisons, so that each peak is set against the current figure taken
  // with it.
  const auto facts = host.ProcessMemory();
  EXPECT_GE(facts.peakWorkingSetSize, facts.workingSetSize);
  EXPECT_GE(facts.peakPagefileUsage, facts.pagefileUsage);
  EXPECT_GE(facts.quotaPeakPagedPoolUsage, facts.quotaPagedPoolUsage);
  EXPECT_EQ(facts.quotaNonPagedPoolUsage, 0u);
  EXPECT_EQ(facts.quotaPeakNonPagedPoolUsage, 0u);
}

TEST(LinuxHostProcessMemory, PrivateBytesAreTouchedMemoryAndKeepTheirPeak) {
  LinuxHost host;
  // Large enough to stand out from whatever else the process allocates meanwhile.
  constexpr std::size_t kSize = 64 * kMiB;
  const auto before = host.ProcessMemory();
  // Mapped directly and not through malloc, so that munmap surely gives the pages back to the
  // kernel.
  void* block = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(block, MAP_FAILED);
  const auto reserved = host.ProcessMemory();
  // Writing to every page makes the kernel provide memory for it; until then the mapping is only
  // address space.
  std::memset(block, 0x5A, kSize);
  const auto touched = host.ProcessMemory();
  munmap(block, kSize);
  const auto released = host.ProcessMemory();

  // Mapped but untouched memory is not counted; touched memory is.
  EXPECT_LT(reserved.pagefileUsage, before.pagefileUsage + 8 * kMiB);
  // At least 60 of the 64 MiB must show up; the 4 MiB allow for other memory given back in
  // between.
  EXPECT_GE(touched.pagefileUsage, before.pagefileUsage + kSize - 4 * kMiB);
  EXPECT_GE(touched.workingSetSize, before.workingSetSize + kSize - 4 * kMiB);
  EXPECT_GT(touched.pageFaultCount, before.pageFaultCount);
  // Released: the figures fall, their peaks stay.
  EXPECT_LT(released.pagefileUsage + kSize / 2, touched.pagefileUsage);
  EXPECT_GE(released.peakPagefileUsage, touched.pagefileUsage);
  EXPECT_GE(released.peakWorkingSetSize, touched.workingSetSize);
}

// --- Times ---

// The creation time as /proc/stat's btime (whole seconds) and the start in clock ticks give it.
std::int64_t CreationFromBtime() {
  std::ifstream stat("/proc/stat");
  long long btime = 0;
  for (std::string line; std::getline(stat, line);) {
    if (std::sscanf(line.c_str(), "btime %lld", &btime) == 1) break;
  }
  std::ifstream self("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
  // The second field is the program's name in parentheses and may itself hold spaces or
  // parentheses. Starting two characters after the last one lands on field 3, where splitting at
  // spaces becomes reliable.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  // Reads fields 3 to 22 and keeps the last, the start time in clock ticks since boot.
  for (int number = 3; number <= 22; ++number) fields >> field;
  const long long ticks = std::stoll(field);
  const long perSecond = sysconf(_SC_CLK_TCK);
  // Multiplied before dividing, so that parts of a second survive: 250 ticks at 100 a second are
  // 25,000,000 units, or 2.5 s.
  return kUnixEpochUnits + btime * kUnitsPerSecond + ticks * kUnitsPerSecond / perSecond;
}

std::int64_t RealtimeUnits() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return kUnixEpochUnits + std::int64_t{now.tv_sec} * kUnitsPerSecond + now.tv_nsec / 100;
}

TEST(LinuxHostProcessTimes, AgreeWithGetrusageAndTheStartTime) {
  LinuxHost host;
  // Some CPU time, so that the user time is not zero.
  volatile std::uint64_t sum = 0;
  // Thirty milliseconds of spinning, spent on the CPU and not asleep, since sleep adds no user
  // time.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
  while (std::chrono::steady_clock::now() < until) sum = sum + 1;

  const rusage before = Usage();
  const auto facts = host.ProcessTimes();
  const rusage after = Usage();
  // CPU time never runs backwards, so the two readings bound the host's figure with no slack.
  EXPECT_GE(facts.user, Units(before.ru_utime));
  EXPECT_LE(facts.user, Units(after.ru_utime));
  EXPECT_GT(facts.user, 0);
  EXPECT_GE(facts.kernel, Units(before.ru_stime));
  EXPECT_LE(facts.kernel, Units(after.ru_stime));

  // btime is the boot instant cut to whole seconds: the host's creation time is up to a second
  // later (and a little for the two clocks it reads).
  const std::int64_t fromBtime = CreationFromBtime();
  // A hundredth of a second is allowed below and 1.01 seconds above, 100,000 and 10,100,000 units.
  EXPECT_GE(facts.creation, fromBtime - kUnitsPerSecond / 100);
  EXPECT_LE(facts.creation, fromBtime + kUnitsPerSecond + kUnitsPerSecond / 100);
  EXPECT_LE(facts.creation, RealtimeUnits());
}

TEST(LinuxHostClock, SystemTimeIsTheRealtimeClock) {
  LinuxHost host;
  const std::int64_t before = RealtimeUnits();
  const std::int64_t now = host.SystemTimeNow();
  const std::int64_t after = RealtimeUnits();
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

// Sets TZ for a scope; the host reads it anew on each call.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // Copied into a string, because the pointer from getenv may no longer hold once setenv changes
    // the variable.
    if (const char* saved = getenv("TZ")) saved_ = saved;
    setenv("TZ", zone, 1);
    // The C library keeps the zone it last read; tzset makes it take the new one.
    tzset();
  }
  ~ScopedTimeZone() {
    // An empty optional means TZ was not set at all, which differs from set to nothing: the first
    // means the system's zone, the second UTC.
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(LinuxHostClock, LocalTimeIsTheZonesWallClock) {
  LinuxHost host;
  // POSIX counts hours west of Greenwich, so -9 is nine hours east. The zone has no daylight time,
  // which keeps the difference fixed all year.
  ScopedTimeZone zone("JST-9");
  const time_t before = time(nullptr);
  const CalendarTime local = host.LocalTimeNow();
  const time_t after = time(nullptr);
  tm fields{};
  fields.tm_year = local.year - 1900;
  fields.tm_mon = local.month - 1;
  fields.tm_mday = local.day;
  fields.tm_hour = local.hour;
  fields.tm_min = local.minute;
  fields.tm_sec = local.second;
  // timegm reads the fields as if they were UTC, so the result is the true time plus 9 * 3600 =
  // 32400 seconds. It also works out tm_wday from the date, an independent check of the host's day
  // of the week.
  const time_t wall = timegm(&fields);
  EXPECT_GE(wall, before + 9 * 3600);
  EXPECT_LE(wall, after + 9 * 3600);
  EXPECT_EQ(local.dayOfWeek, fields.tm_wday);
  EXPECT_GE(local.milliseconds, 0);
  EXPECT_LT(local.milliseconds, 1000);
}

// Biases are minutes to add to local time to reach UTC, as Windows has them, so zones to the east
// are negative. The daylight bias is added on top: New York has 300 and -60, which makes 240 in
// summer.
struct ZoneCase {
  const char* tz;
  std::int32_t bias;
  std::int32_t daylightBias;  // 0: no daylight time
  const char* standardName;
  const char* daylightName;
  // Zero where the zone has no daylight time.
  int daylightMonth, standardMonth;  // this year's changes
  int daylightHour, standardHour;    // on the wall clock then ending
};

// The instant a change happens, from the wall clock read in the time that ends, and that time's
// offset from UTC.
time_t ChangeInstant(const CalendarTime& wall, long offset) {
  tm fields{};
  fields.tm_year = wall.year - 1900;
  fields.tm_mon = wall.month - 1;
  fields.tm_mday = wall.day;
  fields.tm_hour = wall.hour;
  fields.tm_min = wall.minute;
  fields.tm_sec = wall.second;
  // The fields are first taken as UTC and then corrected: 02:00 at an offset of -18000 seconds is
  // 07:00 UTC.
  return timegm(&fields) - offset;
}

bool DaylightAt(time_t when) {
  tm fields{};
  localtime_r(&when, &fields);
  // A negative tm_isdst means unknown and counts as no daylight time.
  return fields.tm_isdst > 0;
}

TEST(LinuxHostTimeZone, DescribesPosixZonesAsWindowsDoes) {
  // In the rules, M3.2.0 is the second Sunday of March and week 5 is the last one; a change
  // without a time comes at 02:00. Angle brackets let a name hold digits and signs and are not
  // part of it. The table covers quarter-hour offsets, a daylight shift of only 30 minutes, and
  // southern zones whose daylight time begins late in the year.
  const ZoneCase cases[] = {
      {"UTC0", 0, 0, "UTC", "", 0, 0, 0, 0},
      {"JST-9", -540, 0, "JST", "", 0, 0, 0, 0},
      {"<+0545>-5:45", -345, 0, "+0545", "", 0, 0, 0, 0},
      {"<-03>3", 180, 0, "-03", "", 0, 0, 0, 0},
      {"EST5EDT,M3.2.0,M11.1.0", 300, -60, "EST", "EDT", 3, 11, 2, 2},
      {"CET-1CEST,M3.5.0,M10.5.0/3", -60, -60, "CET", "CEST", 3, 10, 2, 3},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", -600, -60, "AEST", "AEDT", 10, 4, 2, 3},
      {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", -630, -30, "+1030", "+11", 10, 4, 2, 2},
  };
  LinuxHost host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    ScopedTimeZone zone(c.tz);
    const auto facts = host.TimeZone();
    EXPECT_EQ(facts.bias, c.bias);
    EXPECT_EQ(facts.standardBias, 0);
    EXPECT_EQ(facts.daylightBias, c.daylightBias);
    EXPECT_EQ(facts.hasDaylightTime, c.daylightBias != 0);
    EXPECT_EQ(facts.standardName, c.standardName);
    EXPECT_EQ(facts.daylightName, c.daylightName);
    EXPECT_EQ(facts.daylightInForce, DaylightAt(time(nullptr)));
    // Without daylight time there are no change dates to look at.
    if (!facts.hasDaylightTime) continue;

    // The bias is minutes to the west and the offset seconds to the east, hence the factor -60:
    // 300 becomes -18000, and a daylight bias of -60 brings that to -14400.
    const long standardOffset = -60L * c.bias;
    const long daylightOffset = standardOffset - 60L * c.daylightBias;
    EXPECT_EQ(facts.daylightDate.month, c.daylightMonth);
    EXPECT_EQ(facts.daylightDate.hour, c.daylightHour);
    // Sunday is day 0, both in the rules above and here.
    EXPECT_EQ(facts.daylightDate.dayOfWeek, 0);
    EXPECT_EQ(facts.standardDate.month, c.standardMonth);
    EXPECT_EQ(facts.standardDate.hour, c.standardHour);
    EXPECT_EQ(facts.standardDate.dayOfWeek, 0);
    // The zone changes exactly then, as localtime_r sees it.
    const time_t toDaylight = ChangeInstant(facts.daylightDate, standardOffset);
    // The last second before the change is still standard time, which pins the instant exactly.
    EXPECT_FALSE(DaylightAt(toDaylight - 1));
    EXPECT_TRUE(DaylightAt(toDaylight));
    // The clock that ends here shows daylight time, so its offset is the one that leads to UTC.
    const time_t toStandard = ChangeInstant(facts.standardDate, daylightOffset);
    EXPECT_TRUE(DaylightAt(toStandard - 1));
    EXPECT_FALSE(DaylightAt(toStandard));
  }
}

TEST(LinuxHostTimeZone, ADaylightTimeBehindStandardTimeIsTurnedAround) {
  // The tz database gives Ireland a standard summer time and a winter "daylight" time an hour
  // behind it; Windows describes the winter as standard time.
  if (!std::filesystem::exists("/usr/share/zoneinfo/Europe/Dublin")) {
    GTEST_SKIP() << "no tz database";
  }
  LinuxHost host;
  ScopedTimeZone zone("Europe/Dublin");
  const auto facts = host.TimeZone();
  EXPECT_EQ(facts.bias, 0);
  EXPECT_EQ(facts.daylightBias, -60);
  EXPECT_TRUE(facts.hasDaylightTime);
  EXPECT_EQ(facts.daylightDate.month, 3);
  EXPECT_EQ(facts.standardDate.month, 10);
  tm now{};
  const time_t clock = time(nullptr);
  localtime_r(&clock, &now);
  // Told by the offset of one hour, not by tm_isdst, which this zone's data sets in winter.
  EXPECT_EQ(facts.daylightInForce, now.tm_gmtoff == 3600);
}

// --- The locale's separators ---

// fr_FR.UTF-8 and de_CH.UTF-8, installed or built here with localedef into a folder named by
// LOCPATH for the suite.
class LinuxHostSeparators : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // With both locales on the system nothing is built, and folder_ stays empty.
    if (Installed("fr_FR.UTF-8") && Installed("de_CH.UTF-8")) {
      available_ = true;
      return;
    }
    if (!std::filesystem::exists("/usr/share/i18n/locales/fr_FR")) return;
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/kbx-locales-XXXXXX";
    if (!mkdtemp(pattern)) return;
    // Noted before the build, so that the folder is removed at the end even if the build fails
    // halfway.
    folder_ = pattern;
    for (const char* name : {"fr_FR", "de_CH"}) {
      const std::string command = std::string("localedef -i ") + name + " -f UTF-8 " + folder_ +
                                  "/" + name + ".UTF-8 >/dev/null 2>&1";
      // Only a command that could not be started stops here. Whether localedef produced something
      // usable is decided below by opening the locales.
      if (std::system(command.c_str()) == -1) return;
    }
    if (const char* saved = getenv("LOCPATH")) savedLocpath_ = saved;
    // The C library looks for locales in this folder from now on, for this process and for the
    // host's calls in it.
    setenv("LOCPATH", folder_.c_str(), 1);
    available_ = Installed("fr_FR.UTF-8") && Installed("de_CH.UTF-8");
  }
  static void TearDownTestSuite() {
    // Nothing was built and LOCPATH was not touched.
    if (folder_.empty()) return;
    if (savedLocpath_) {
      setenv("LOCPATH", savedLocpath_->c_str(), 1);
    } else {
      unsetenv("LOCPATH");
    }
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the suite.
    std::filesystem::remove_all(folder_, ignored);
  }
  void SetUp() override {
    if (!available_) GTEST_SKIP() << "fr_FR.UTF-8 and de_CH.UTF-8: not installed, not buildable";
  }

  static bool Installed(const char* name) {
    // newlocale returns null for a locale it cannot load, and does not change the one the process
    // uses.
    locale_t locale = newlocale(LC_NUMERIC_MASK, name, locale_t{});
    if (locale) freelocale(locale);
    return locale != nullptr;
  }

  static inline bool available_ = false;
  static inline std::string folder_;
  static inline std::optional<std::string> savedLocpath_;
};

TEST_F(LinuxHostSeparators, OfANamedLocale) {
  const struct {
    const char* locale;
    const char* thousands;
    const char* decimal;
  } cases[] = {
      {"fr_FR.UTF-8", "\xE2\x80\xAF", ","},  // U+202F, narrow no-break space
      {"de_CH.UTF-8", "\xE2\x80\x99", "."},  // U+2019, right single quotation mark
      {"C", "", "."},
      {"POSIX", "", "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const auto separators = LinuxHost::NumericSeparatorsOf(c.locale);
    // Fatal, since the lines below read through the optional.
    ASSERT_TRUE(separators.has_value());
    EXPECT_EQ(separators->thousands, c.thousands);
    EXPECT_EQ(separators->decimal, c.decimal);
  }
  // An unknown name gives no value here, while the host's own methods fall back to the separators
  // of the "C" locale, as the next test shows.
  EXPECT_FALSE(LinuxHost::NumericSeparatorsOf("xx_NOWHERE.UTF-8").has_value());
}

// Sets or clears LC_ALL, LC_NUMERIC and LANG for a scope.
class ScopedLocaleEnvironment {
 public:
  ScopedLocaleEnvironment(const char* all, const char* numeric, const char* lang) {
    // In the order of kNames, since one index serves the names, the new values and the saved ones.
    const char* values[3] = {all, numeric, lang};
    for (int i = 0; i < 3; ++i) {
      if (const char* saved = getenv(kNames[i])) saved_[i] = saved;
      // A null argument removes the variable; leaving it alone would let the developer's own
      // settings decide the case.
      if (values[i]) {
        setenv(kNames[i], values[i], 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  ~ScopedLocaleEnvironment() {
    for (int i = 0; i < 3; ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }

 private:
  // The first that is set decides: LC_ALL, then LC_NUMERIC, then LANG.
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_NUMERIC", "LANG"};
  std::optional<std::string> saved_[3];
};

TEST_F(LinuxHostSeparators, OfTheUsersLocaleWithoutChangingTheProcesss) {
  const struct {
    const char* all;
    const char* numeric;
    const char* lang;
    const char* thousands;
    const char* decimal;
  } cases[] = {
      {"fr_FR.UTF-8", "de_CH.UTF-8", "C", "\xE2\x80\xAF", ","},
      {nullptr, "de_CH.UTF-8", "fr_FR.UTF-8", "\xE2\x80\x99", "."},
      {nullptr, nullptr, "fr_FR.UTF-8", "\xE2\x80\xAF", ","},
      {"C", "fr_FR.UTF-8", "fr_FR.UTF-8", "", "."},
      {nullptr, nullptr, nullptr, "", "."},
      {"xx_NOWHERE.UTF-8", nullptr, nullptr, "", "."},  // not installed: as the "C" locale
  };
  // A null locale only asks for the current name. It is copied because a later setlocale may
  // overwrite the text returned.
  const std::string processLocale = setlocale(LC_NUMERIC, nullptr);
  LinuxHost host;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.all ? c.all : "-") << " / " << (c.numeric ? c.numeric : "-") << " / "
                 << (c.lang ? c.lang : "-"));
    ScopedLocaleEnvironment environment(c.all, c.numeric, c.lang);
    EXPECT_EQ(host.ThousandsSeparator(), c.thousands);
    EXPECT_EQ(host.DecimalSeparator(), c.decimal);
    EXPECT_EQ(setlocale(LC_NUMERIC, nullptr), processLocale);
    char text[16];
    // Printing goes by the process's locale: had the host switched it to the French one, this
    // would give "1,5".
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
  }
}

}  // namespace
