// SPDX-License-Identifier: GPL-3.0-or-later
// The machine's figures as Linux gives them: /proc/meminfo and /proc/self for memory,
// getrusage and /proc/self/stat for times, the tz database through localtime_r, and the user's
// LC_NUMERIC through newlocale (the process's locale stays as it is: libmpv needs "C").
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/host/linux_host.h"

namespace kbx::host {
namespace {

// The user address space of an x86-64 process (47 bits, less the guard page at its top): the
// virtual total when no address-space limit is set.
constexpr std::uint64_t kUserAddressSpace = (std::uint64_t{1} << 47) - 4096;

// Seconds from 1601-01-01 to 1970-01-01, and 100-nanosecond units per second.
constexpr std::int64_t kEpochDifference = 11644473600;
constexpr std::int64_t kUnitsPerSecond = 10'000'000;

// The highest figures this process has been seen with: Linux keeps no peak of the last two.
std::atomic<std::uint64_t> g_peakWorkingSet{0};
std::atomic<std::uint64_t> g_peakPrivate{0};
std::atomic<std::uint64_t> g_peakPageTables{0};

std::uint64_t RaisePeak(std::atomic<std::uint64_t>& peak, std::uint64_t value) {
  std::uint64_t seen = peak.load(std::memory_order_relaxed);
  while (seen < value && !peak.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
  }
  return std::max(seen, value);
}

// A /proc file's whole text (they are small and have no size of their own); empty on failure.
std::string ReadProcFile(const char* path) {
  std::string text;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

// The number after "key:" at the start of a line of a "Key:   value kB" file.
std::optional<std::uint64_t> Field(std::string_view text, std::string_view key) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != ':') continue;
    line.remove_prefix(key.size() + 1);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    std::uint64_t value = 0;
    std::from_chars(line.data(), line.data() + line.size(), value);
    return value;
  }
  return std::nullopt;
}

// A figure given in KiB, in bytes; 0 when missing.
std::uint64_t KibField(std::string_view text, std::string_view key) {
  return Field(text, key).value_or(0) * 1024;
}

// The fields of /proc/self/stat from the third (state) on; the name before them is in
// parentheses and may hold blanks and parentheses itself.
std::vector<std::string_view> StatFields(std::string_view stat) {
  std::vector<std::string_view> fields;
  std::size_t close = stat.rfind(')');
  if (close == std::string_view::npos) return fields;
  std::string_view rest = stat.substr(close + 1);
  while (!rest.empty()) {
    rest.remove_prefix(std::min(rest.find_first_not_of(" \n"), rest.size()));
    std::size_t end = std::min(rest.find_first_of(" \n"), rest.size());
    if (end > 0) fields.push_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  return fields;
}

// Field `number` (1-based, as proc(5) counts) of /proc/self/stat; 0 when missing.
std::uint64_t StatField(const std::vector<std::string_view>& fields, std::size_t number) {
  std::uint64_t value = 0;
  if (number >= 3 && number - 3 < fields.size()) {
    std::string_view field = fields[number - 3];
    std::from_chars(field.data(), field.data() + field.size(), value);
  }
  return value;
}

std::int64_t Nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

std::int64_t Units(const timeval& time) {
  return std::int64_t{time.tv_sec} * kUnitsPerSecond + std::int64_t{time.tv_usec} * 10;
}

CalendarTime Calendar(const tm& fields, int milliseconds) {
  CalendarTime time;
  time.year = fields.tm_year + 1900;
  time.month = fields.tm_mon + 1;
  time.dayOfWeek = fields.tm_wday;
  time.day = fields.tm_mday;
  time.hour = fields.tm_hour;
  time.minute = fields.tm_min;
  time.second = fields.tm_sec;
  time.milliseconds = milliseconds;
  return time;
}

tm Local(time_t when) {
  tm fields{};
  localtime_r(&when, &fields);
  return fields;
}

// The first second at or after which the zone is in the state (daylight or not) it is at `to`,
// for `from` < `to` in different states.
time_t ChangeBetween(time_t from, time_t to) {
  const bool before = Local(from).tm_isdst > 0;
  while (to - from > 1) {
    time_t middle = from + (to - from) / 2;
    if ((Local(middle).tm_isdst > 0) == before) {
      from = middle;
    } else {
      to = middle;
    }
  }
  return to;
}

// The wall clock at a change, read in the time that the change ends.
CalendarTime WallClockBefore(time_t change) {
  time_t wall = change + Local(change - 1).tm_gmtoff;
  tm fields{};
  gmtime_r(&wall, &fields);
  return Calendar(fields, 0);
}

// Text in `codeset` as UTF-8; empty when it cannot be converted.
std::string ToUtf8(const std::string& text, const char* codeset) {
  iconv_t cd = iconv_open("UTF-8", codeset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  std::size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) return {};
  out.resize(out.size() - dstLeft);
  return out;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    if (length == 0 || at + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

}  // namespace

MemoryFacts LinuxHost::Memory() const {
  const std::string meminfo = ReadProcFile("/proc/meminfo");
  MemoryFacts facts;
  facts.totalPhys = KibField(meminfo, "MemTotal");
  // Kernels before 3.14 give no estimate of what is available: their free memory then.
  const auto available = Field(meminfo, "MemAvailable");
  facts.availPhys = (available ? *available : Field(meminfo, "MemFree").value_or(0)) * 1024;
  facts.totalPageFile = facts.totalPhys + KibField(meminfo, "SwapTotal");
  facts.availPageFile = facts.availPhys + KibField(meminfo, "SwapFree");

  rlimit limit{};
  facts.totalVirtual = kUserAddressSpace;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    facts.totalVirtual = std::min<std::uint64_t>(limit.rlim_cur, kUserAddressSpace);
  }
  const std::uint64_t used = KibField(ReadProcFile("/proc/self/status"), "VmSize");
  facts.availVirtual = used < facts.totalVirtual ? facts.totalVirtual - used : 0;
  return facts;
}

ProcessMemoryFacts LinuxHost::ProcessMemory() const {
  const std::string status = ReadProcFile("/proc/self/status");
  const std::string stat = ReadProcFile("/proc/self/stat");
  const auto fields = StatFields(stat);
  ProcessMemoryFacts facts;
  facts.pageFaultCount = StatField(fields, 10) + StatField(fields, 12);  // minflt + majflt
  facts.workingSetSize = KibField(status, "VmRSS");
  // VmHWM comes from the kernel's approximate counters and may trail a VmRSS read earlier.
  facts.peakWorkingSetSize =
      std::max(KibField(status, "VmHWM"), RaisePeak(g_peakWorkingSet, facts.workingSetSize));
  // Private bytes: the process's anonymous pages, in memory or swapped out. Private mappings
  // never touched are left out: Linux backs them only when used, and counting them (VmData)
  // would add every thread's whole stack.
  facts.pagefileUsage = KibField(status, "RssAnon") + KibField(status, "VmSwap");
  facts.peakPagefileUsage = RaisePeak(g_peakPrivate, facts.pagefileUsage);
  // The kernel memory that Linux accounts to the process is its page tables.
  facts.quotaPagedPoolUsage = KibField(status, "VmPTE");
  facts.quotaPeakPagedPoolUsage = RaisePeak(g_peakPageTables, facts.quotaPagedPoolUsage);
  return facts;
}

ProcessTimeFacts LinuxHost::ProcessTimes() const {
  ProcessTimeFacts facts;
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) {
    facts.kernel = Units(usage.ru_stime);
    facts.user = Units(usage.ru_utime);
  }
  // The start time counts clock ticks since boot. The boot instant is the real-time clock less
  // the boot-time clock: /proc/stat's btime is the same instant cut to whole seconds.
  const std::uint64_t ticks = StatField(StatFields(ReadProcFile("/proc/self/stat")), 22);
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  const std::int64_t boot = Nanoseconds(CLOCK_REALTIME) - Nanoseconds(CLOCK_BOOTTIME);
  std::int64_t sinceBoot = 0;
  if (ticksPerSecond > 0) {
    const auto perSecond = static_cast<std::uint64_t>(ticksPerSecond);
    sinceBoot = static_cast<std::int64_t>(ticks / perSecond * 1'000'000'000 +
                                          ticks % perSecond * 1'000'000'000 / perSecond);
  }
  facts.creation = (boot + sinceBoot) / 100 + kEpochDifference * kUnitsPerSecond;
  return facts;
}

std::int64_t LinuxHost::SystemTimeNow() const {
  return Nanoseconds(CLOCK_REALTIME) / 100 + kEpochDifference * kUnitsPerSecond;
}

TimeZoneFacts LinuxHost::TimeZone() const {
  tzset();  // TZ and /etc/localtime as they are now
  const time_t now = time(nullptr);
  const tm nowFields = Local(now);

  // Midyear and the turns of the year: a zone's changes fall between them, one in each half.
  tm yearStart{};
  yearStart.tm_year = nowFields.tm_year;
  yearStart.tm_mday = 1;
  yearStart.tm_hour = 12;
  tm midyear = yearStart, yearEnd = yearStart;
  midyear.tm_mon = 6;
  yearEnd.tm_year += 1;
  const time_t marks[3] = {timegm(&yearStart), timegm(&midyear), timegm(&yearEnd)};

  std::optional<tm> standard, daylight;
  (nowFields.tm_isdst > 0 ? daylight : standard) = nowFields;
  CalendarTime toStandard, toDaylight;
  for (int half = 0; half < 2; ++half) {
    const tm from = Local(marks[half]);
    const tm to = Local(marks[half + 1]);
    for (const tm& sample : {from, to}) {
      auto& slot = sample.tm_isdst > 0 ? daylight : standard;
      if (!slot) slot = sample;
    }
    if ((from.tm_isdst > 0) != (to.tm_isdst > 0)) {
      const time_t change = ChangeBetween(marks[half], marks[half + 1]);
      (to.tm_isdst > 0 ? toDaylight : toStandard) = WallClockBefore(change);
    }
  }

  TimeZoneFacts facts;
  if (!daylight) {
    facts.bias = static_cast<std::int32_t>(-nowFields.tm_gmtoff / 60);
    facts.standardName = nowFields.tm_zone ? nowFields.tm_zone : "";
    return facts;
  }
  if (!standard) {  // daylight time all year long: an hour ahead of a standard time never used
    standard = *daylight;
    standard->tm_gmtoff -= 3600;
  }
  bool inDaylight = nowFields.tm_isdst > 0;
  // The tz database marks Ireland's winter as its daylight time (an hour behind); Windows
  // calls the later time daylight time.
  if (daylight->tm_gmtoff < standard->tm_gmtoff) {
    std::swap(standard, daylight);
    std::swap(toStandard, toDaylight);
    inDaylight = !inDaylight;
  }
  facts.bias = static_cast<std::int32_t>(-standard->tm_gmtoff / 60);
  facts.daylightBias = static_cast<std::int32_t>(-(daylight->tm_gmtoff - standard->tm_gmtoff) / 60);
  facts.hasDaylightTime = true;
  facts.daylightInForce = inDaylight;
  facts.standardName = standard->tm_zone ? standard->tm_zone : "";
  facts.daylightName = daylight->tm_zone ? daylight->tm_zone : "";
  facts.standardDate = toStandard;
  facts.daylightDate = toDaylight;
  return facts;
}

CalendarTime LinuxHost::LocalTimeNow() const {
  tzset();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return Calendar(Local(now.tv_sec), static_cast<int>(now.tv_nsec / 1'000'000));
}

std::optional<LinuxHost::NumericSeparators> LinuxHost::NumericSeparatorsOf(
    const std::string& localeName) {
  locale_t numeric = newlocale(LC_NUMERIC_MASK, localeName.c_str(), locale_t{});
  if (!numeric) return std::nullopt;
  NumericSeparators separators{nl_langinfo_l(THOUSEP, numeric), nl_langinfo_l(RADIXCHAR, numeric)};
  // The texts are in the locale's own character set, which only its LC_CTYPE names.
  const std::string name = nl_langinfo_l(NL_LOCALE_NAME(LC_NUMERIC), numeric);
  freelocale(numeric);
  if (!IsUtf8(separators.thousands) || !IsUtf8(separators.decimal)) {
    locale_t ctype = newlocale(LC_CTYPE_MASK, name.c_str(), locale_t{});
    const char* codeset = ctype ? nl_langinfo_l(CODESET, ctype) : "ISO-8859-1";
    separators.thousands = ToUtf8(separators.thousands, codeset);
    separators.decimal = ToUtf8(separators.decimal, codeset);
    if (ctype) freelocale(ctype);
  }
  return separators;
}

std::string LinuxHost::ThousandsSeparator() const {
  auto separators = NumericSeparatorsOf("");
  return separators ? separators->thousands : std::string();
}

std::string LinuxHost::DecimalSeparator() const {
  auto separators = NumericSeparatorsOf("");
  return separators ? separators->decimal : std::string(".");
}

}  // namespace kbx::host
