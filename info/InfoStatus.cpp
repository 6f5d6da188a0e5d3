// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog's figures: memory status, the process's memory counters and its times, refreshed
// by Timer1.
#include "info/InfoStatus.h"

#include <cmath>
#include <cstring>

#include "info/InfoForm.h"
#include "platform/win32/localeinfo.h"
#include "platform/winbase/codepage.h"
#include "platform/winbase/strings.h"
#include "platform/winbase/sysutils.h"

namespace {

// 1601-01-01, the origin of FILETIME, as a day serial.
constexpr double kDaySerial1601 = -109205;
constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1899-12-30 to a date of the proleptic Gregorian calendar.
std::int64_t DayNumber(int year, int month, int day) {
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = y / 400;  // y is never negative here
  const int yearOfEra = y - era * 400;
  const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const std::int64_t fromMarchOfYearZero = std::int64_t{era} * 146'097 + dayOfEra;
  return fromMarchOfYearZero - 693'899;  // 1899-12-30 counted the same way
}

// A day count as whole seconds, taken to the nearest millisecond first.
std::int64_t WholeSeconds(double days) {
  return std::llround(days * static_cast<double>(kMillisecondsPerDay)) / 1000;
}

// The first character of an ANSI text, by the code page's rules: a UTF-8 sequence or a
// double-byte character stays whole.
std::string FirstCharacter(const std::string& text) {
  if (text.empty() || static_cast<unsigned char>(text[0]) < 0x80) return text.substr(0, 1);
  const int length = static_cast<int>(text.size());
  std::u16string wide(static_cast<std::size_t>(length), u'\0');
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), length);
  if (units <= 0) return {};
  const bool pair = units > 1 && wide[0] >= 0xD800 && wide[0] <= 0xDBFF;
  const int first = pair ? 2 : 1;
  char bytes[8] = {};
  const int size =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), first, bytes, sizeof bytes, nullptr, nullptr);
  return size > 0 ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

// The first character of a locale setting, or `fallback` when it cannot be read or is empty.
std::string Separator(LCTYPE setting, const char* fallback) {
  char text[64] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, setting, text, sizeof text) <= 0) return fallback;
  std::string first = FirstCharacter(text);
  return first.empty() ? fallback : first;
}

// Decimal digits in groups of three, separated by `separator`.
std::string Grouped(std::uint64_t value, const std::string& separator) {
  std::string digits = std::to_string(value);
  std::string result;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) result += separator;
    result += digits[i];
  }
  return result;
}

}  // namespace

std::string FormatSize(std::uint8_t kind, std::int64_t value) {
  const double number = static_cast<double>(value);
  // The double is a whole number, at most 2^63 in size: the divisions by 1024 and the rounding
  // are done exactly on its magnitude.
  const auto magnitude = static_cast<std::uint64_t>(std::fabs(number));
  const std::string thousands = Separator(LOCALE_STHOUSAND, ",");
  std::string text;
  bool zero = false;
  switch (kind) {
    case 0:
    case 1:
    case 2: {
      const std::uint64_t units = kind == 2 ? (magnitude + 512) >> 10 : magnitude;
      zero = units == 0;
      text = Grouped(units, thousands);
      break;
    }
    default: {
      const std::uint64_t rest = magnitude & ((1u << 20) - 1);
      const std::uint64_t hundredths = (magnitude >> 20) * 100 + ((rest * 100 + (1u << 19)) >> 20);
      zero = hundredths == 0;
      text = Grouped(hundredths / 100, thousands) + Separator(LOCALE_SDECIMAL, ".") +
             Format("%02u", static_cast<unsigned>(hundredths % 100));
      break;
    }
  }
  if (value < 0 && !zero) text.insert(0, "-");
  switch (kind) {
    case 0:
      return text;
    case 1:
      return text + " B";
    case 2:
      return text + " KB";
    default:
      return text + " MB";
  }
}

std::string FormatDuration(std::int32_t seconds) {
  const std::int32_t s = seconds % 60;
  const std::int32_t m = (seconds - s) / 60;
  return Format("%d:%2.2d:%2.2d", m / 60, m % 60, s);
}

double SystemTimeToDateTime(const SYSTEMTIME& SystemTime) {
  const SYSTEMTIME& t = SystemTime;
  if (t.wYear < 1 || t.wYear > 9999 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
      t.wDay > DaysInMonth(t.wYear, t.wMonth)) {
    throw Exception("Invalid argument to date encode");
  }
  if (t.wHour >= 24 || t.wMinute >= 60 || t.wSecond >= 60 || t.wMilliseconds >= 1000) {
    throw Exception("Invalid argument to time encode");
  }
  const auto day = static_cast<double>(DayNumber(t.wYear, t.wMonth, t.wDay));
  const double time =
      (t.wHour * 3'600'000.0 + t.wMinute * 60'000.0 + t.wSecond * 1'000.0 + t.wMilliseconds) /
      static_cast<double>(kMillisecondsPerDay);
  return day >= 0 ? day + time : day - time;
}

std::int64_t SecondsBetween(double ANow, double AThen) {
  return WholeSeconds(std::fabs(ANow - AThen));
}

std::int64_t FileTimeSpanSeconds(const FILETIME& Span) {
  SYSTEMTIME calendar{};
  FileTimeToSystemTime(&Span, &calendar);
  const double serial = SystemTimeToDateTime(calendar);
  // Whole days from 1601-01-01 to the date, and the time of day as their fraction.
  const double whole = std::trunc(serial);
  return WholeSeconds((whole - kDaySerial1601) + std::fabs(serial - whole));
}

BOOL ProcessStatusLibrary::GetProcessMemoryInfo(HANDLE Process,
                                                PROCESS_MEMORY_COUNTERS* ppsmemCounters, DWORD cb) {
  if (FModule == nullptr) {
    HMODULE module = LoadLibraryA("PSAPI.dll");
    if (reinterpret_cast<std::uintptr_t>(module) < 32) return FALSE;
    FModule = module;
    FGetProcessMemoryInfo =
        reinterpret_cast<GetProcessMemoryInfoProc>(GetProcAddress(FModule, "GetProcessMemoryInfo"));
  }
  if (FGetProcessMemoryInfo == nullptr) return FALSE;
  return FGetProcessMemoryInfo(Process, ppsmemCounters, cb);
}

BOOL GetProcessMemoryInfo(HANDLE Process, PROCESS_MEMORY_COUNTERS* ppsmemCounters, DWORD cb) {
  static ProcessStatusLibrary library;
  return library.GetProcessMemoryInfo(Process, ppsmemCounters, cb);
}

void TInfoForm::UpdateStatus() {
  auto kb = [](std::uint64_t bytes) { return FormatSize(2, static_cast<std::int64_t>(bytes)); };
  auto pair = [&kb](const char* format, std::uint64_t first, std::uint64_t second) {
    return Format(format, kb(first).c_str(), kb(second).c_str());
  };

  MEMORYSTATUS memory;
  std::memset(&memory, 0, sizeof memory);
  memory.dwLength = sizeof memory;
  GlobalMemoryStatus(&memory);
  LblPhys->SetCaption(
      pair("Free Physical Memory:%s; Total:%s", memory.dwAvailPhys, memory.dwTotalPhys));
  LblPageFile->SetCaption(
      pair("Free Paging File:%s; Total:%s", memory.dwAvailPageFile, memory.dwTotalPageFile));
  LblVirtual->SetCaption(
      pair("Free Virtual Memory:%s; Total:%s", memory.dwAvailVirtual, memory.dwTotalVirtual));

  HANDLE process = GetCurrentProcess();

  PROCESS_MEMORY_COUNTERS counters;
  std::memset(&counters, 0, sizeof counters);
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(process, &counters, sizeof counters);
  LblWorkingSetSize->SetCaption(
      pair("Memory Usage:%s; Peak:%s", counters.WorkingSetSize, counters.PeakWorkingSetSize));
  LblPageFaultCount->SetCaption(
      Format("Page Fault:%s", FormatSize(0, counters.PageFaultCount).c_str()));
  LblPagefileUsage->SetCaption(
      pair("Pagefile Usage:%s; Peak:%s", counters.PagefileUsage, counters.PeakPagefileUsage));
  LblPagedPoolUsage->SetCaption(pair("Paged Pool Usage:%s; Peak:%s", counters.QuotaPagedPoolUsage,
                                     counters.QuotaPeakPagedPoolUsage));
  LblNonPagedPoolUsage->SetCaption(pair("NonPaged Pool Usage:%s; Peak:%s",
                                        counters.QuotaNonPagedPoolUsage,
                                        counters.QuotaPeakNonPagedPoolUsage));

  TIME_ZONE_INFORMATION zone;
  std::memset(&zone, 0, sizeof zone);
  const DWORD zoneId = GetTimeZoneInformation(&zone);

  FILETIME creation{}, exit{}, kernel{}, user{};
  GetProcessTimes(process, &creation, &exit, &kernel, &user);
  SYSTEMTIME created{};
  FileTimeToSystemTime(&creation, &created);
  const double createdSerial = SystemTimeToDateTime(created);
  const std::int64_t kernelSeconds = FileTimeSpanSeconds(kernel);
  const std::int64_t userSeconds = FileTimeSpanSeconds(user);

  // UTC now, with the bias in force now: daylight-saving time moves the clock by DaylightBias.
  LONG bias = zone.Bias;
  if (zoneId == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
  if (zoneId == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const double utcNow = (SystemTimeToDateTime(now) * 1440 + bias) / 1440;
  const std::int64_t elapsedSeconds = SecondsBetween(utcNow, createdSerial);

  auto duration = [](std::int64_t seconds) {
    return FormatDuration(static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds)));
  };
  LblProcessTime->SetCaption(Format("Kernel:%s; User:%s; Process:%s",
                                    duration(kernelSeconds).c_str(), duration(userSeconds).c_str(),
                                    duration(elapsedSeconds).c_str()));
}

void TInfoForm::Timer1Timer(TObject* Sender) {
  auto* timer = dynamic_cast<TTimer*>(Sender);
  if (timer) timer->SetEnabled(false);
  UpdateStatus();
  if (timer) timer->SetEnabled(true);
}
