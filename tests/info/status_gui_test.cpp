// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog's figures: the nine captions UpdateStatus writes from a simulated host, the process
// times in zones with and without daylight-saving time, a missing process-status library, and
// Timer1's refresh: disabled while it runs, restarted after it, left off when it raises.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "info/InfoForm.h"
#include "info/InfoStatus.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/winbase/sysutils.h"
#include "tests/support/gui_test_support.h"
#include "tests/support/simulated_host.h"

namespace {

using kbx::host::CalendarTime;
using kbx::host::ScopedHost;
using kbx::host::SimulatedHost;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kUnitsPerSecond = 10'000'000;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
// 2024-07-15 12:00:00.300 UTC, in 100-nanosecond units since 1601.
constexpr std::int64_t kJulyNoon = 133'655'184'003'000'000;

// A machine with figures whose captions are known, and a process 30.2 s old in Tokyo.
void SetKnownFigures(SimulatedHost& host) {
  host.memory.totalPhys = 8 * kGiB;
  host.memory.availPhys = 3 * kGiB + 1'536;  // 3,145,729.5 KB: rounds up
  host.memory.totalPageFile = 12 * kGiB;
  host.memory.availPageFile = 1'535;
  host.memory.totalVirtual = (std::uint64_t{1} << 47) - 4'096;
  host.memory.availVirtual = host.memory.totalVirtual - kGiB;
  // The count passes through a 32-bit counter, so 2^32 + 1,234,567 page faults are shown as
  // 1,234,567.
  host.processMemory.pageFaultCount = (std::uint64_t{1} << 32) + 1'234'567;
  host.processMemory.workingSetSize = 50 << 20;
  host.processMemory.peakWorkingSetSize = 60 << 20;
  host.processMemory.quotaPagedPoolUsage = 123'456;
  host.processMemory.quotaPeakPagedPoolUsage = 200'000;
  host.processMemory.pagefileUsage = 5 * kGiB;
  host.processMemory.peakPagefileUsage = 6 * kGiB;
  host.processTimes.creation = kJulyNoon;
  host.processTimes.kernel = 55'000'000;
  // 90,061.5 s is 25 h 1 min 1.5 s: the hours run past 24 and the half second is dropped, giving
  // 25:01:01.
  host.processTimes.user = 90'061 * kUnitsPerSecond + 5'000'000;
  // The bias is in minutes and is added to local time to reach UTC: 21:00:30.500 less 540 minutes
  // is 12:00:30.500, which is 30.2 s after the creation time.
  host.timeZone.bias = -540;
  host.timeZone.standardName = "JST";
  host.localTimeNow = CalendarTime{2024, 7, 1, 15, 21, 0, 30, 500};
}

// Each test gets a fresh host with the known figures. The dialog is built on first use, reads its
// figures through the installed host, and is destroyed in TearDown while that host is still in
// place.
class StatusTest : public testing::Test {
 protected:
  void SetUp() override { SetKnownFigures(host_); }
  void TearDown() override {
    host_.figureHook = nullptr;  // it may refer to the test's own locals
    // The dialog goes while host_ and scope_ still exist, and after the hook is cleared, so
    // nothing it does on the way out can call the test's lambda.
    form_.reset();
  }

  // Creation already runs one refresh, so a test that wants different figures or a hook in place
  // for it must set them before its first call here.
  TInfoForm& Form() {
    if (!form_) form_ = std::make_unique<TInfoForm>(nullptr);
    return *form_;
  }
  // The order is the one the tests index by: 0 to 2 are the system's memory, 3 to 7 the process's
  // memory figures, 8 the process times.
  std::vector<std::string> Captions() {
    TInfoForm& form = Form();
    std::vector<std::string> captions;
    for (TLabel* label : {form.LblPhys, form.LblPageFile, form.LblVirtual, form.LblWorkingSetSize,
                          form.LblPageFaultCount, form.LblPagefileUsage, form.LblPagedPoolUsage,
                          form.LblNonPagedPoolUsage, form.LblProcessTime}) {
      // A missing label gives a text that matches no expected caption, so the comparison fails
      // instead of the test crashing.
      captions.push_back(label ? label->Caption() : "(no label)");
    }
    return captions;
  }

  SimulatedHost host_;
  ScopedHost scope_{host_};
  ErrorBoxRecorder errors_;
  std::unique_ptr<TInfoForm> form_;
};

TEST_F(StatusTest, WritesTheNineCaptions) {
  Form().UpdateStatus();
  const std::vector<std::string> expected = {
      "Free Physical Memory:3,145,730 KB; Total:8,388,608 KB",
      "Free Paging File:1 KB; Total:12,582,912 KB",
      "Free Virtual Memory:137,437,904,892 KB; Total:137,438,953,468 KB",
      "Memory Usage:51,200 KB; Peak:61,440 KB",
      "Page Fault:1,234,567",
      "Pagefile Usage:5,242,880 KB; Peak:6,291,456 KB",
      "Paged Pool Usage:121 KB; Peak:195 KB",
      "NonPaged Pool Usage:0 KB; Peak:0 KB",
      "Kernel:0:00:05; User:25:01:01; Process:0:00:30",
  };
  EXPECT_EQ(Captions(), expected);
  EXPECT_TRUE(errors_.Messages().empty());
}

TEST_F(StatusTest, ReadsEveryFigureAnewOnEachRefresh) {
  Form().UpdateStatus();
  host_.memory.availPhys = 2 * kGiB;
  host_.processMemory.workingSetSize = 1 << 20;
  host_.processTimes.kernel = 61 * kUnitsPerSecond;
  // Even the separator is read again: it changes between two refreshes of the same dialog, and the
  // unchanged total must be shown with points too.
  host_.thousandsSeparator = ".";
  Form().UpdateStatus();
  const std::vector<std::string> captions = Captions();
  EXPECT_EQ(captions[0], "Free Physical Memory:2.097.152 KB; Total:8.388.608 KB");
  EXPECT_EQ(captions[3], "Memory Usage:1.024 KB; Peak:61.440 KB");
  EXPECT_EQ(captions[8], "Kernel:0:01:01; User:25:01:01; Process:0:00:30");
}

// One zone and one process: the local time and the biases give the present in UTC, and creation,
// kernel and user are in 100-nanosecond units. The biases are in minutes, and daylightBias counts
// on top of bias only when daylightInForce is set.
struct TimesCase {
  const char* label;
  std::int32_t bias, daylightBias;
  bool hasDaylightTime, daylightInForce;
  CalendarTime localNow;
  std::int64_t creation, kernel, user;
  const char* caption;
};

TEST_F(StatusTest, ProcessTimesInEachKindOfZone) {
  // New York in summer is 300 - 60 = 240 minutes behind UTC, so 08:00:30.500 is 12:00:30.500; in
  // winter the full 300 minutes turn 07:00:30.500 into the same UTC time. The clock set back is
  // 10.5 s before creation, and the span is shown without a sign as 0:00:10. Of 2^32 + 59 seconds
  // the caption keeps the 59.
  const TimesCase cases[] = {
      {"Tokyo, no daylight time",
       -540,
       0,
       false,
       false,
       {2024, 7, 1, 15, 21, 0, 30, 500},
       kJulyNoon,
       55'000'000,
       0,
       "Kernel:0:00:05; User:0:00:00; Process:0:00:30"},
      {"New York in summer: daylight time counts",
       300,
       -60,
       true,
       true,
       {2024, 7, 1, 15, 8, 0, 30, 500},
       kJulyNoon,
       0,
       0,
       "Kernel:0:00:00; User:0:00:00; Process:0:00:30"},
      {"New York in winter",
       300,
       -60,
       true,
       false,
       {2024, 1, 1, 15, 7, 0, 30, 500},
       133'497'936'003'000'000,
       0,
       0,
       "Kernel:0:00:00; User:0:00:00; Process:0:00:30"},
      {"UTC, a process an hour and a half old",
       0,
       0,
       false,
       false,
       {2024, 7, 1, 15, 13, 30, 0, 300},
       kJulyNoon,
       0,
       0,
       "Kernel:0:00:00; User:0:00:00; Process:1:30:00"},
      {"creation after now (clock set back)",
       0,
       0,
       false,
       false,
       {2024, 7, 1, 15, 11, 59, 49, 800},
       kJulyNoon,
       0,
       0,
       "Kernel:0:00:00; User:0:00:00; Process:0:00:10"},
      {"user time beyond 2^32 s shows its low 32 bits",
       -540,
       0,
       false,
       false,
       {2024, 7, 1, 15, 21, 0, 30, 500},
       kJulyNoon,
       3'599 * kUnitsPerSecond,
       ((std::int64_t{1} << 32) + 59) * kUnitsPerSecond,
       "Kernel:0:59:59; User:0:00:59; Process:0:00:30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    host_.timeZone.bias = c.bias;
    host_.timeZone.daylightBias = c.daylightBias;
    host_.timeZone.hasDaylightTime = c.hasDaylightTime;
    host_.timeZone.daylightInForce = c.daylightInForce;
    host_.localTimeNow = c.localNow;
    host_.processTimes = {c.creation, c.kernel, c.user};
    Form().UpdateStatus();
    EXPECT_EQ(Form().LblProcessTime->Caption(), c.caption);
  }
}

TEST_F(StatusTest, ARaisingConversionLeavesTheCaptionsSetSoFar) {
  Form().UpdateStatus();
  const std::string before = Form().LblProcessTime->Caption();
  host_.memory.availPhys = kGiB;
  // Ten thousand years of 366 days, counted from 1601, end past the year 9999, the last one a date
  // can hold.
  host_.processTimes.kernel = std::int64_t{86'400} * 366 * 10'000 * kUnitsPerSecond;  // > 9999
  try {
    Form().UpdateStatus();
    ADD_FAILURE() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Invalid argument to date encode");
  }
  EXPECT_EQ(Form().LblPhys->Caption(), "Free Physical Memory:1,048,576 KB; Total:8,388,608 KB");
  EXPECT_EQ(Form().LblProcessTime->Caption(), before);
}

TEST_F(StatusTest, WithoutTheLibraryTheProcessFiguresAreZeroAndItIsTriedEachTime) {
  host_.processStatusModule.present = false;
  PROCESS_MEMORY_COUNTERS probe{};
  // With the library absent, success can only mean that an earlier test loaded it, and then the
  // zeros below could not be seen.
  if (GetProcessMemoryInfo(GetCurrentProcess(), &probe, sizeof probe)) {
    GTEST_SKIP() << "the library was loaded earlier in this process; run this test alone";
  }
  int loads = 0;
  host_.figureHook = [&loads](std::string_view figure) {
    if (figure == "ProcessStatusModule") ++loads;
  };
  for (int refresh = 0; refresh < 3; ++refresh) {
    const int before = loads;
    Form().UpdateStatus();
    EXPECT_GT(loads, before) << "refresh " << refresh << " did not try to load the library";
    const std::vector<std::string> captions = Captions();
    EXPECT_EQ(captions[3], "Memory Usage:0 KB; Peak:0 KB");
    EXPECT_EQ(captions[4], "Page Fault:0");
    EXPECT_EQ(captions[5], "Pagefile Usage:0 KB; Peak:0 KB");
    EXPECT_EQ(captions[6], "Paged Pool Usage:0 KB; Peak:0 KB");
    EXPECT_EQ(captions[7], "NonPaged Pool Usage:0 KB; Peak:0 KB");
    EXPECT_EQ(captions[0], "Free Physical Memory:3,145,730 KB; Total:8,388,608 KB");
  }
}

TEST_F(StatusTest, TheTimerIsOffWhileItsRefreshRuns) {
  TInfoForm& form = Form();
  ASSERT_NE(form.Timer1, nullptr);
  std::vector<bool> enabledInside;
  // Set after creation, whose own refresh would otherwise add an entry. The process times are read
  // during a refresh, which is when the timer has to be off.
  host_.figureHook = [&](std::string_view figure) {
    if (figure == "ProcessTimes") enabledInside.push_back(form.Timer1->Enabled());
  };
  // Called as the handler.
  form.Timer1Timer(form.Timer1);
  ASSERT_EQ(enabledInside.size(), 1u);
  EXPECT_FALSE(enabledInside[0]);
  EXPECT_TRUE(form.Timer1->Enabled());
  // And on a real tick.
  ASSERT_TRUE(WaitFor([&] { return enabledInside.size() >= 2; }, std::chrono::seconds(5)));
  EXPECT_FALSE(enabledInside[1]);
  EXPECT_TRUE(form.Timer1->Enabled());
  EXPECT_TRUE(errors_.Messages().empty());
}

TEST_F(StatusTest, TheNextTickComesAnIntervalAfterTheRefreshEnds) {
  TInfoForm& form = Form();
  ASSERT_NE(form.Timer1, nullptr);
  struct Refresh {
    Clock::time_point start, end;
  };
  std::vector<Refresh> refreshes;
  // Memory is read at the start of a refresh and the local time near its end, so the two mark its
  // length.
  host_.figureHook = [&](std::string_view figure) {
    if (figure == "Memory") {
      refreshes.push_back({Clock::now(), {}});
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a slow refresh
    }
    if (figure == "LocalTimeNow" && !refreshes.empty()) refreshes.back().end = Clock::now();
  };
  ASSERT_TRUE(WaitFor([&] { return refreshes.size() >= 3; }, std::chrono::seconds(10)));
  // Starts at 1 because a gap needs the refresh before it. The last refresh may have no end yet,
  // and its end is not used.
  for (std::size_t i = 1; i < refreshes.size(); ++i) {
    const auto gap = refreshes[i].start - refreshes[i - 1].end;
    // 500 ms less the 5% a coarse timer may fire early; a timer left running would tick 200 ms
    // after a 300 ms refresh.
    EXPECT_GE(gap, std::chrono::milliseconds(470)) << "refresh " << i;
  }
  EXPECT_TRUE(errors_.Messages().empty());
}

// The timer starts with the dialog's creation: its first tick comes an interval after creation
// began, however much of the interval the creation took, and at once when the modal loop starts
// after a creation that took longer.
TEST_F(StatusTest, TheFirstTickComesAnIntervalAfterCreationBeganOrAsSoonAsTheLoopRuns) {
  using std::chrono::milliseconds;
  // No delay, a delay within the 500 ms interval and one beyond it. The tick is due 500 ms after
  // creation began in the first two cases, and as soon as the loop runs in the third.
  for (const int creationMs : {0, 400, 800}) {
    SCOPED_TRACE(creationMs);
    form_.reset();
    int refreshes = 0;
    Clock::time_point tick{};
    host_.figureHook = [&](std::string_view figure) {
      if (figure != "Memory") return;
      // The first memory read belongs to creation, when form_ is still null because the
      // constructor has not returned; the dialog can be closed only from the second one on.
      if (++refreshes == 1) {
        std::this_thread::sleep_for(milliseconds(creationMs));  // FormCreate's own refresh
      } else if (refreshes == 2) {
        tick = Clock::now();
        form_->Close();
      }
    };
    const Clock::time_point began = Clock::now();
    TInfoForm& form = Form();
    const Clock::time_point created = Clock::now();
    ASSERT_EQ(refreshes, 1);
    QTimer::singleShot(5'000, form.Widget(), [&form] { form.Close(); });  // no tick: end anyway
    form.ShowModal();
    // The hook refers to this round's variables, and a failed ASSERT would leave the function at
    // once.
    host_.figureHook = nullptr;
    ASSERT_EQ(refreshes, 2) << "no tick within 5 s";
    EXPECT_GE(tick - began, milliseconds(475));  // 5% early at most
    // Counted from the end of creation, the tick would come up to 500 ms after this.
    const Clock::time_point due = std::max(began + milliseconds(500), created);
    // The slack is less than the error it has to reveal: with 400 ms of creation, an interval
    // counted from its end would tick at about 900 ms, 400 ms after the due time.
    EXPECT_LT(tick - due, milliseconds(350))
        << "created after " << (created - began) / milliseconds(1) << " ms";
  }
  Application->ShowTaskbarPresence(true);  // the dialog hid it
}

TEST_F(StatusTest, ARefreshThatRaisesShowsTheErrorAndLeavesTheTimerOff) {
  TInfoForm& form = Form();
  ASSERT_NE(form.Timer1, nullptr);
  const std::string processTime = form.LblProcessTime->Caption();
  int refreshes = 0;
  host_.memory.availPhys = kGiB;
  host_.figureHook = [&](std::string_view figure) {
    if (figure == "Memory") ++refreshes;
    // Thrown after the memory captions are written, so those show the new figure and the process
    // times keep their old text.
    if (figure == "ProcessTimes") throw std::runtime_error("process times are unavailable");
  };
  ASSERT_TRUE(WaitFor([&] { return !errors_.Messages().empty(); }, std::chrono::seconds(5)));
  EXPECT_NE(errors_.Messages()[0].find("process times are unavailable"), std::string::npos)
      << errors_.Messages()[0];
  EXPECT_FALSE(form.Timer1->Enabled());
  EXPECT_EQ(form.LblPhys->Caption(), "Free Physical Memory:1,048,576 KB; Total:8,388,608 KB");
  EXPECT_EQ(form.LblProcessTime->Caption(), processTime);
  // No further refresh while the dialog stays open.
  const int seen = refreshes;
  // The condition never holds, so this waits the full 1.2 s, longer than two timer intervals.
  WaitFor([] { return false; }, std::chrono::milliseconds(1'200));
  EXPECT_EQ(refreshes, seen);
  EXPECT_EQ(errors_.Messages().size(), 1u);
}

TEST_F(StatusTest, TheHandlerCalledDirectlyLeavesTheTimerOffWhenTheRefreshRaises) {
  TInfoForm& form = Form();
  ASSERT_NE(form.Timer1, nullptr);
  ASSERT_TRUE(form.Timer1->Enabled());
  host_.figureHook = [](std::string_view figure) {
    if (figure == "TimeZone") throw std::runtime_error("no time zone");
  };
  // Called directly, the exception reaches the caller; from a tick, it ends in an error box.
  EXPECT_THROW(form.Timer1Timer(form.Timer1), std::runtime_error);
  EXPECT_FALSE(form.Timer1->Enabled());
}

}  // namespace
