// SPDX-License-Identifier: GPL-3.0-or-later
// The media player control with the real libmpv, headless (null video and audio outputs).
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QLabel>
#include <QSlider>
#include <QWidget>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "../support/gui_test_support.h"
#include "../support/test_media.h"
#include "platform/com/object.h"
#include "platform/com/olecheck.h"
#include "platform/com/widestring.h"
#include "platform/winbase/errors.h"
#include "platform/wmp/PlayerView.h"
#include "platform/wmp/WMPLib.h"

namespace {

// Drives the media player control through its COM interfaces, as a host would, and checks what it
// reports and shows. The fixture creates the control, attaches it to a Qt container and wraps the
// interface calls in small helpers. Tests put an address and then poll with WaitFor, because
// opening, seeking and ending happen after the call has returned. One 10-second clip is shared by
// the suite, while the control and container are new for each test. Shutdown comes before the
// control's last reference is released and before the container is destroyed, in the fixture and
// in the tests that close a control themselves.
class MediaPlayerControlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    media_ = new TempDir;
    ASSERT_TRUE(MakeTestVideo(media_->File("clip.mkv"), 10));
  }
  static void TearDownTestSuite() {
    delete media_;
    media_ = nullptr;
  }
  // Registration comes first, because CoCreateInstance looks the class up by its CLSID. The
  // container has to exist before CreateControl, which attaches the control to it.
  void SetUp() override {
    RegisterMediaPlayerControl();
    container_ = std::make_unique<QWidget>();
    container_->resize(320, 280);
    CreateControl();
  }
  // Expects container_ to be set and core_ to be empty. A failed ASSERT leaves only this function,
  // but as a fatal failure during SetUp it also keeps the test body from running.
  void CreateControl() {
    ASSERT_EQ(CoCreateInstance(CLSID_WindowsMediaPlayer, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IWMPCore, core_.ReceiveVoid()),
              S_OK);
    ASSERT_EQ(core_.As<IHostedControl>()->AttachWindow(container_.get()), S_OK);
  }
  // Closes this control and creates another in the same container, as a rebuild does.
  void Rebuild() {
    // The event loop is not turned between closing and creating, so what the closed control leaves
    // behind is still there for the new one to take.
    core_.As<IHostedControl>()->Shutdown();
    core_.Reset();
    CreateControl();
  }
  bool Muted() {
    ComPtr<IWMPSettings> settings;
    EXPECT_EQ(core_->get_settings(settings.Receive()), S_OK);
    // Starts as true so that a getter that writes nothing reads as muted and fails the check for a
    // new control's unmuted state.
    VARIANT_BOOL mute = VARIANT_TRUE;
    EXPECT_EQ(settings->get_mute(&mute), S_OK);
    return mute != VARIANT_FALSE;
  }
  void PutMute(bool mute) {
    ComPtr<IWMPSettings> settings;
    ASSERT_EQ(core_->get_settings(settings.Receive()), S_OK);
    ASSERT_EQ(settings->put_mute(mute ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
  }
  // A test may have released core_ already, hence the check. A test may also have shut the control
  // down but kept it, so Shutdown has to bear a second call.
  void TearDown() override {
    if (core_) core_.As<IHostedControl>()->Shutdown();
    core_.Reset();
    container_.reset();
  }

  static std::string Clip() { return media_->File("clip.mkv"); }

  void PutUrl(const std::string& ansi) {
    WideString url = WideString::FromAnsi(ansi);
    ASSERT_EQ(core_->put_URL(url.Get()), S_OK);
  }
  // Having no current item is not an error: the call still returns S_OK and hands out a null
  // pointer.
  bool HasMedia() {
    ComPtr<IWMPMedia> media;
    EXPECT_EQ(core_->get_currentMedia(media.Receive()), S_OK);
    return bool(media);
  }
  // The result is not checked: if the call fails and writes nothing, the start value reads as not
  // open, and a polling caller simply tries again.
  bool Opened() {
    WMPOpenState state = wmposUndefined;
    core_->get_openState(&state);
    return state == wmposMediaOpen;
  }
  WMPPlayState PlayState() {
    // No test expects wmppsLast, so a getter that leaves the variable unwritten cannot pass for a
    // real state.
    WMPPlayState state = wmppsLast;
    EXPECT_EQ(core_->get_playState(&state), S_OK);
    return state;
  }
  double Position() {
    ComPtr<IWMPControls> controls;
    EXPECT_EQ(core_->get_controls(controls.Receive()), S_OK);
    double position = -1;
    EXPECT_EQ(controls->get_currentPosition(&position), S_OK);
    return position;
  }
  void PutPosition(double seconds) {
    ComPtr<IWMPControls> controls;
    ASSERT_EQ(core_->get_controls(controls.Receive()), S_OK);
    ASSERT_EQ(controls->put_currentPosition(seconds), S_OK);
  }
  LONG Volume() {
    ComPtr<IWMPSettings> settings;
    EXPECT_EQ(core_->get_settings(settings.Receive()), S_OK);
    LONG volume = -1;
    EXPECT_EQ(settings->get_volume(&volume), S_OK);
    return volume;
  }
  void PutVolume(LONG volume) {
    ComPtr<IWMPSettings> settings;
    ASSERT_EQ(core_->get_settings(settings.Receive()), S_OK);
    ASSERT_EQ(settings->put_volume(volume), S_OK);
  }
  // The fixture does not show the container itself, so isVisible could not be used here.
  // isVisibleTo asks whether the label would be seen if the container were. A hidden label counts
  // as no message, even when it still holds text.
  QString Message() const {
    auto* label = container_->findChild<QLabel*>("PlayerMessage");
    return label && label->isVisibleTo(container_.get()) ? label->text() : QString();
  }

  static TempDir* media_;
  ComPtr<IWMPCore> core_;
  std::unique_ptr<QWidget> container_;
};

TempDir* MediaPlayerControlTest::media_ = nullptr;

TEST_F(MediaPlayerControlTest, OffersItsInterfacesAndStartsEmpty) {
  // The queries all start from the IWMPCore pointer, so this also checks that one interface of the
  // object leads to the others.
  for (const IID* iid : {&IID_IUnknown, &IID_IDispatch, &IID_IWMPCore, &IID_IWMPPlayer4,
                         &IID_IConnectionPointContainer, &IID_IHostedControl}) {
    ComPtr<IUnknown> p;
    EXPECT_EQ(core_->QueryInterface(*iid, p.ReceiveVoid()), S_OK) << GuidToString(*iid);
  }
  EXPECT_FALSE(HasMedia());
  WideString url;
  EXPECT_EQ(core_->get_URL(url.Receive()), S_OK);
  EXPECT_TRUE(url.IsEmpty());
  EXPECT_EQ(Position(), 0.0);
}

TEST_F(MediaPlayerControlTest, FailedCallsSetTheErrorInfo) {
  ComPtr<IWMPSettings> settings;
  ASSERT_EQ(core_->get_settings(settings.Receive()), S_OK);
  ComPtr<IWMPPlayer4> player = core_.As<IWMPPlayer4>();
  struct Case {
    std::function<HRESULT()> call;
    HRESULT expected;
  };
  const Case cases[] = {{[&] { return settings->get_volume(nullptr); }, E_POINTER},
                        {[&] { return core_->get_controls(nullptr); }, E_POINTER},
                        {[&] { return player->put_fullScreen(VARIANT_TRUE); }, E_NOTIMPL}};
  for (const Case& c : cases) {
    HRESULT result = c.call();
    ASSERT_EQ(result, c.expected);
    try {
      // OleCheck turns the failed result into an exception filled from the thread's error
      // information. No other COM call may come between the failure and this line, as it could
      // replace that information. A message equal to the system's text for the code would mean the
      // control's own description was lost.
      OleCheck(result);
    } catch (const EOleException& e) {
      EXPECT_EQ(e.Source(), "WindowsMediaPlayer");
      EXPECT_NE(e.Message(), SysErrorMessage(static_cast<std::uint32_t>(result)));
    }
  }
}

TEST_F(MediaPlayerControlTest, PlaysAFileAndItsPositionMoves) {
  PutUrl(WindowsPathOf(Clip()));
  // The item is current as soon as the put returns, before libmpv has opened it. Only the position
  // has to be waited for.
  EXPECT_TRUE(HasMedia());
  WideString url;
  core_->get_URL(url.Receive());
  // The address reads back in the Windows form it was put in, not as the local path it stands for.
  EXPECT_EQ(url.ToAnsi(), WindowsPathOf(Clip()));
  ASSERT_TRUE(WaitFor([&] { return Position() > 0.5; })) << Message().toStdString();
  EXPECT_TRUE(Message().isEmpty());
}

TEST_F(MediaPlayerControlTest, APositionPutBeforeTheFileOpenedIsAppliedWhenItOpens) {
  PutUrl(WindowsPathOf(Clip()));
  PutPosition(6.0);
  EXPECT_EQ(Position(), 6.0);  // kept until the file has opened
  ASSERT_TRUE(WaitFor([&] { return Opened(); }));
  ASSERT_TRUE(WaitFor([&] { return Position() >= 6.0; }));
  // The wait above can end at exactly 6.0, so the bound leaves 2 s for playing on before this
  // read.
  EXPECT_LT(Position(), 8.0);
}

TEST_F(MediaPlayerControlTest, PositionsBeyondTheEndsAreClamped) {
  PutUrl(WindowsPathOf(Clip()));
  ASSERT_TRUE(WaitFor([&] { return Opened() && Position() > 0.2; }));
  // Moves well away from the start first. Playback may be at only 0.2 s here, where the later wait
  // for a position below 1.0 would be met even if the put of -20 did nothing.
  PutPosition(4.0);
  ASSERT_TRUE(WaitFor([&] {
    double p = Position();
    return p >= 4.0 && p < 5.5;
  }));
  PutPosition(-20.0);
  ASSERT_TRUE(WaitFor([&] { return Position() < 1.0; }));
  PutPosition(1000.0);
  // Clamped to the end: the file reaches its end instead of failing, and stops at its start.
  ASSERT_TRUE(WaitFor([&] { return PlayState() == wmppsStopped; }));
  EXPECT_TRUE(HasMedia());
  EXPECT_TRUE(Opened());
  EXPECT_EQ(Position(), 0.0);
  EXPECT_TRUE(Message().isEmpty());
}

// libmpv counts a negative position from the end: the control puts the start instead. A put about
// 2 s before the start would land near the end of the 10 s clip. Read once libmpv has landed and
// its clock moves again, not from the target the control keeps meanwhile.
TEST_F(MediaPlayerControlTest, APositionBelowZeroLandsAtTheStart) {
  PutUrl(WindowsPathOf(Clip()));
  ASSERT_TRUE(WaitFor([&] { return Opened() && Position() > 1.0; }));
  // The position has to be between 1 and 3 here for the put to be negative: read at 1.0, it puts
  // -2.0, which libmpv on its own would take as 8.0 in the 10 s clip.
  PutPosition(Position() - 3);
  ASSERT_TRUE(WaitFor([&] { return Position() > 0.3; }));
  // A landing at 8 s would satisfy the wait above, so this bound is what tells the start from the
  // end.
  EXPECT_LT(Position(), 3.0);
}

// At its end a file stops at its start with its whole length shown; play starts it again, from
// where a seek after the end put it.
TEST_F(MediaPlayerControlTest, AnEndedFilePlaysAgainFromItsStartOrFromWhereItWasPut) {
  TempDir dir;
  ASSERT_TRUE(MakeTestVideo(dir.File("short.mkv"), 3));
  PutUrl(WindowsPathOf(dir.File("short.mkv")));
  ComPtr<IWMPControls> controls;
  ASSERT_EQ(core_->get_controls(controls.Receive()), S_OK);
  // Each pass begins with the file played to its end: the first through PutUrl, the second through
  // the play() of the pass before. The order of the two values therefore matters only in that no
  // seek comes before the first replay.
  for (double from : {0.0, 1.5}) {
    SCOPED_TRACE(from);
    ASSERT_TRUE(WaitFor([&] { return Opened() && PlayState() == wmppsStopped; }));
    EXPECT_TRUE(HasMedia());
    EXPECT_EQ(Position(), 0.0);
    // The view and the interface differ on purpose at the end: the view shows the full length as
    // elapsed, while the position already reads 0.
    EXPECT_EQ(container_->findChild<PlayerView*>()->TimesShown(), "0:03 / 0:03");
    if (from > 0) {
      PutPosition(from);
      EXPECT_EQ(Position(), from);
      EXPECT_EQ(PlayState(), wmppsStopped);  // a seek moves where play starts, and waits for it
    }
    ASSERT_EQ(controls->play(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return PlayState() == wmppsPlaying; }));
    // The lower bound catches a replay that ignores the seek, as 0 is below 1.5. The upper one
    // catches a start too far on.
    EXPECT_GE(Position(), from);
    EXPECT_LT(Position(), from + 1.0);
    EXPECT_TRUE(WaitFor([&] { return Position() > from + 0.3; }));
  }
  ASSERT_TRUE(WaitFor([&] { return PlayState() == wmppsStopped; }));
  EXPECT_TRUE(Message().isEmpty()) << Message().toStdString();
}

// A playlist file plays its entries in turn; the control tells the length and position of the
// entry playing, and seeks in it.
TEST_F(MediaPlayerControlTest, APlaylistsEntriesEachGiveTheirLengthAndSeek) {
  TempDir dir;
  ASSERT_TRUE(MakeTestVideo(dir.File("one.mkv"), 2));
  ASSERT_TRUE(MakeTestVideo(dir.File("two.mkv"), 6));
  std::ofstream(dir.File("list.m3u")) << dir.File("one.mkv") << "\n" << dir.File("two.mkv") << "\n";
  PutUrl(WindowsPathOf(dir.File("list.m3u")));
  // Without a current item the length is 0, which matches neither entry, so the waits below just
  // go on polling.
  auto length = [&] {
    ComPtr<IWMPMedia> media;
    double seconds = 0;
    if (core_->get_currentMedia(media.Receive()) == S_OK && media) media->get_duration(&seconds);
    return seconds;
  };
  ASSERT_TRUE(WaitFor([&] { return Opened() && std::abs(length() - 2) < 0.2; })) << length();
  // Nothing is put between these two waits: the length changes from 2 to 6 because the player
  // moves to the second entry by itself.
  ASSERT_TRUE(WaitFor([&] { return Opened() && std::abs(length() - 6) < 0.2; })) << length();
  ASSERT_TRUE(WaitFor([&] { return Position() > 0.2; }));
  // 3.0 lies beyond the first entry's 2 s, so reaching 3.2 shows that the seek was made in the
  // second entry and measured from its start.
  PutPosition(3.0);
  ASSERT_TRUE(WaitFor([&] { return Position() > 3.2; }));
  EXPECT_LT(Position(), 5.0);
  EXPECT_EQ(PlayState(), wmppsPlaying);
  ASSERT_TRUE(WaitFor([&] { return PlayState() == wmppsStopped; }));
  EXPECT_TRUE(HasMedia());
}

// A control rebuilt while its file still opens opens it anew: until libmpv has, it is neither
// open nor seekable, and has no length.
TEST_F(MediaPlayerControlTest, ARebuildWhileAFileOpensReportsItOpeningUntilItHasOpened) {
  PutUrl(WindowsPathOf(Clip()));
  // Follows the put without a wait, so that the first control is closed while its file is still
  // opening.
  Rebuild();
  PutUrl(WindowsPathOf(Clip()));
  EXPECT_FALSE(Opened());
  EXPECT_EQ(PlayState(), wmppsTransitioning);
  ComPtr<IWMPMedia> media;
  ASSERT_EQ(core_->get_currentMedia(media.Receive()), S_OK);
  ASSERT_TRUE(media);
  // Starts at -1 so that the 0.0 expected below has to be written by get_duration.
  double seconds = -1;
  media->get_duration(&seconds);
  EXPECT_EQ(seconds, 0.0);
  EXPECT_TRUE(WaitFor([&] { return Opened() && Position() > 0.2; }));
}

// Read at once after the put, before libmpv's own seek has settled: the control must have clamped
// the position itself, or it reads back what was put. Whether libmpv has settled by then is a
// race (a missing clamp shows in about half of the puts), so each case runs three times.
TEST_F(MediaPlayerControlTest, APositionPutBeyondTheEndReadsAtMostTheLengthAtOnce) {
  TempDir dir;
  ASSERT_TRUE(MakeTestVideo(dir.File("short.mkv"), 2));
  struct Case {
    bool paused;
    double beyond;  // seconds past the end
  };
  // With the 2 s clip these put about 1002, 1002, 2.5 and 1e9 seconds, and each has to read back
  // as no more than about 2.
  const Case cases[] = {{false, 1000.0}, {true, 1000.0}, {false, 0.5}, {true, 1e9}};
  // Makes 12 puts in three rounds of the four cases, the index modulo 4 choosing the case, so the
  // repeats of one case are spread out.
  for (std::size_t i = 0; i < 3 * std::size(cases); ++i) {
    const Case& c = cases[i % std::size(cases)];
    SCOPED_TRACE((c.paused ? "paused, " : "playing, ") + std::to_string(c.beyond) + " s past");
    PutUrl(WindowsPathOf(dir.File("short.mkv")));
    double duration = 0;
    ASSERT_TRUE(WaitFor([&] {
      ComPtr<IWMPMedia> media;
      core_->get_currentMedia(media.Receive());
      if (media) media->get_duration(&duration);
      return Opened() && duration > 0;
    }));
    if (c.paused) {
      ComPtr<IWMPControls> controls;
      ASSERT_EQ(core_->get_controls(controls.Receive()), S_OK);
      ASSERT_EQ(controls->pause(), S_OK);
    }
    PutPosition(duration + c.beyond);
    const double position = Position();
    // The seek target is written with three decimals.
    EXPECT_LE(position, duration + 0.001) << "length " << duration;
    EXPECT_GE(position, 0.0);
  }
}

TEST_F(MediaPlayerControlTest, VolumeIsReadableAndWritableAtAnyTimeAndClamped) {
  auto* slider = container_->findChild<QSlider*>("Volume");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->value(), Volume());  // the slider shows the start value
  struct Case {
    LONG put;
    LONG read;
  };
  // The range is 0 to 100: 150 reads back as 100 and -3 as 0. The slider has to follow each put
  // and show the clamped value, not the one put.
  for (Case c : {Case{0, 0}, Case{37, 37}, Case{150, 100}, Case{-3, 0}, Case{100, 100}}) {
    PutVolume(c.put);
    EXPECT_EQ(Volume(), c.read) << c.put;
    EXPECT_EQ(slider->value(), c.read);
  }
  // Zero is put before a file is open and has to survive the opening, rather than be replaced by a
  // default.
  PutVolume(0);
  PutUrl(WindowsPathOf(Clip()));
  ASSERT_TRUE(WaitFor([&] { return Opened(); }));
  EXPECT_EQ(Volume(), 0);
}

TEST_F(MediaPlayerControlTest, TheEmptyAddressStopsAndUnloads) {
  PutUrl(WindowsPathOf(Clip()));
  ASSERT_TRUE(WaitFor([&] { return Opened(); }));
  // A null BSTR is by convention the same as an empty string. The item is gone when the call
  // returns, but the open state may lag behind, so that is waited for.
  ASSERT_EQ(core_->put_URL(nullptr), S_OK);
  EXPECT_FALSE(HasMedia());
  WideString url;
  core_->get_URL(url.Receive());
  EXPECT_TRUE(url.IsEmpty());
  ASSERT_TRUE(WaitFor([&] { return !Opened(); }));
  EXPECT_EQ(Position(), 0.0);
}

TEST_F(MediaPlayerControlTest, StretchToFitGoesThroughInvoke) {
  auto invoke = [&](DISPID id, WORD flags, VARIANT* arg, VARIANT* result) {
    DISPID named = DISPID_PROPERTYPUT;
    // A property put has to pass its value as an argument named DISPID_PROPERTYPUT, so both counts
    // are 1. A get passes no argument, and both are 0.
    DISPPARAMS params{arg, arg ? &named : nullptr, arg ? 1u : 0u, arg ? 1u : 0u};
    EXCEPINFO info;
    return core_->Invoke(id, IID_NULL, 0, flags, &params, result, &info, nullptr);
  };
  VARIANT value;
  value.vt = VT_BOOL;
  value.boolVal = VARIANT_FALSE;
  EXPECT_EQ(invoke(DISPID_WMPOCX_STRETCHTOFIT, DISPATCH_PROPERTYPUT, &value, nullptr), S_OK);
  VARIANT result;
  EXPECT_EQ(invoke(DISPID_WMPOCX_STRETCHTOFIT, DISPATCH_PROPERTYGET, nullptr, &result), S_OK);
  EXPECT_EQ(result.vt, VT_BOOL);
  EXPECT_EQ(result.boolVal, VARIANT_FALSE);
  value.boolVal = VARIANT_TRUE;
  EXPECT_EQ(invoke(DISPID_WMPOCX_STRETCHTOFIT, DISPATCH_PROPERTYPUT, &value, nullptr), S_OK);
  EXPECT_EQ(invoke(DISPID_WMPOCX_STRETCHTOFIT, DISPATCH_PROPERTYGET, nullptr, &result), S_OK);
  EXPECT_EQ(result.boolVal, VARIANT_TRUE);

  // An integer 1 is refused, not converted to true: the property takes VT_BOOL only.
  VARIANT number;
  number.vt = VT_I4;
  number.lVal = 1;
  EXPECT_EQ(invoke(DISPID_WMPOCX_STRETCHTOFIT, DISPATCH_PROPERTYPUT, &number, nullptr),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(invoke(999, DISPATCH_PROPERTYPUT, &value, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST_F(MediaPlayerControlTest, AFailedAddressPutThroughInvokeCarriesTheControlsOwnError) {
  // A closed control is a simple way to make put_URL fail with an error of its own.
  ASSERT_EQ(core_.As<IHostedControl>()->Shutdown(), S_OK);
  WideString url = WideString::FromAnsi(WindowsPathOf(Clip()));
  VARIANT value;
  value.vt = VT_BSTR;
  // The variant borrows the string that url owns, so url has to outlive both puts below.
  value.bstrVal = url.Get();
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value, &named, 1, 1};
  EXCEPINFO info;
  // Invoke answers with the general DISP_E_EXCEPTION, and the method's own result travels in
  // scode, next to the description and source.
  ASSERT_EQ(core_->Invoke(DISPID_WMPCORE_URL, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr,
                          &info, nullptr),
            DISP_E_EXCEPTION);
  // The caller of Invoke owns the strings in EXCEPINFO. Two are handed to wrappers that free them,
  // and the help file is freed directly, which is allowed for null.
  WideString description = WideString::Attach(info.bstrDescription);
  WideString source = WideString::Attach(info.bstrSource);
  SysFreeString(info.bstrHelpFile);
  EXPECT_EQ(info.scode, E_UNEXPECTED);  // put_URL's own code
  EXPECT_EQ(description.ToAnsi(), "The player has been closed.");
  EXPECT_EQ(source.ToAnsi(), "WindowsMediaPlayer");
  ComPtr<IErrorInfo> left;
  EXPECT_EQ(GetErrorInfo(0, left.Receive()), S_FALSE);  // moved into the exception information

  // As the host component's checked call raises it.
  try {
    DispatchPropertyPut(core_.As<IDispatch>().Get(), DISPID_WMPCORE_URL, value);
    FAIL() << "no exception";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), E_UNEXPECTED);
    EXPECT_EQ(e.Message(), "The player has been closed.");
    EXPECT_EQ(e.Source(), "WindowsMediaPlayer");
  }
}

TEST_F(MediaPlayerControlTest, TheWindowNeedsAContainerAndShutdownIsForGood) {
  auto hosted = core_.As<IHostedControl>();
  EXPECT_EQ(hosted->AttachWindow(nullptr), E_POINTER);
  EXPECT_NE(container_->findChild<QWidget*>("PlayerView"), nullptr);  // still there
  PutUrl(WindowsPathOf(Clip()));                                      // and still working
  EXPECT_TRUE(HasMedia());

  ASSERT_EQ(hosted->Shutdown(), S_OK);
  EXPECT_EQ(container_->findChild<QWidget*>("PlayerView"), nullptr);
  EXPECT_FALSE(HasMedia());
  struct Case {
    const char* call;
    std::function<HRESULT()> run;
  };
  const Case cases[] = {
      {"AttachWindow", [&] { return hosted->AttachWindow(container_.get()); }},
      {"put_URL", [&] { return core_->put_URL(nullptr); }},
      {"put_volume",
       [&] {
         // The settings object is used without a check, so a closed control must still hand it out
         // and let put_volume itself report the failure.
         ComPtr<IWMPSettings> settings;
         core_->get_settings(settings.Receive());
         return settings->put_volume(10);
       }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), E_UNEXPECTED) << c.call;
  // The refused AttachWindow must not have built a new view in the container.
  EXPECT_EQ(container_->findChild<QWidget*>("PlayerView"), nullptr);
}

TEST_F(MediaPlayerControlTest, PlayStateFollowsThePlayer) {
  EXPECT_EQ(PlayState(), wmppsUndefined);
  PutUrl(WindowsPathOf(Clip()));
  ASSERT_TRUE(WaitFor([&] { return Opened() && Position() > 0.2; }));
  EXPECT_EQ(PlayState(), wmppsPlaying);
  ComPtr<IWMPControls> controls;
  ASSERT_EQ(core_->get_controls(controls.Receive()), S_OK);
  ASSERT_EQ(controls->pause(), S_OK);
  // Read without a wait: the control has to report the pause, and the play below, as soon as the
  // call returns.
  EXPECT_EQ(PlayState(), wmppsPaused);
  ASSERT_EQ(controls->play(), S_OK);
  EXPECT_EQ(PlayState(), wmppsPlaying);
  ASSERT_EQ(core_->put_URL(nullptr), S_OK);
  EXPECT_EQ(PlayState(), wmppsUndefined);
}

TEST_F(MediaPlayerControlTest, BadFilesShowTheirReasonAndThePlayerGoesOn) {
  TempDir dir;
  std::ofstream(dir.File("empty.mkv")).close();
  std::ofstream(dir.File("notes.mkv")) << "These are not the frames you are looking for.\n";
  {
    std::ifstream in(Clip(), std::ios::binary);
    // The first 3000 bytes keep the start of a real media file, unlike the text in notes.mkv, so
    // this one fails for being cut off and not for its kind.
    std::string head(3000, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(dir.File("truncated.mkv"), std::ios::binary) << head;
  }
  std::filesystem::create_directory(dir.File("folder.mkv"));
  struct Case {
    std::string address;
  };
  for (const std::string& address :
       {WindowsPathOf(dir.File("missing.mkv")), WindowsPathOf(dir.File("empty.mkv")),
        WindowsPathOf(dir.File("notes.mkv")), WindowsPathOf(dir.File("truncated.mkv")),
        WindowsPathOf(dir.File("folder.mkv")), std::string("C:\\Media\\clip.mkv")}) {
    PutUrl(address);
    EXPECT_TRUE(WaitFor([&] { return !HasMedia() && !Message().isEmpty(); })) << address;
  }
  // The same control still plays a good file afterwards.
  PutUrl(WindowsPathOf(Clip()));
  // Neither the message nor the refusals before may stick to the control once a good file is put.
  EXPECT_TRUE(WaitFor([&] { return Position() > 0.3; }));
  EXPECT_TRUE(Message().isEmpty());
}

// A pipe, fed by a writer while it plays, is a stream and no empty file: libmpv reads it as it
// comes. An empty regular file beside it keeps its message.
TEST_F(MediaPlayerControlTest, APipeFedByAWriterPlaysAsAStream) {
  TempDir dir;
  const std::string pipe = dir.File("stream.mkv");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The two paths arrive as $0 and $1, so they need no quoting inside the script. exec replaces
  // the shell with cat, so the process id from the spawn is the one that writes, and the signal
  // below reaches it.
  std::string script = "exec cat \"$0\" >\"$1\"";
  const std::string clip = Clip();
  char* argv[] = {const_cast<char*>("sh"),         const_cast<char*>("-c"),         script.data(),
                  const_cast<char*>(clip.c_str()), const_cast<char*>(pipe.c_str()), nullptr};
  pid_t writer = 0;
  // The writer can start first, because opening a pipe for writing blocks until the player opens
  // it for reading. posix_spawnp returns the error number itself, with 0 for success.
  ASSERT_EQ(posix_spawnp(&writer, "sh", nullptr, nullptr, argv, environ), 0);
  PutUrl(WindowsPathOf(pipe));
  EXPECT_TRUE(WaitFor([&] { return Opened() && Position() > 0.5; })) << Message().toStdString();
  EXPECT_TRUE(Message().isEmpty()) << Message().toStdString();
  // cat may still be blocked on a full pipe, so it is stopped first. waitpid then collects it,
  // leaving no zombie process.
  kill(writer, SIGTERM);
  waitpid(writer, nullptr, 0);

  std::ofstream(dir.File("empty.mkv")).close();
  PutUrl(WindowsPathOf(dir.File("empty.mkv")));
  // Read without a wait: the file is found to be empty during the put itself.
  EXPECT_TRUE(Message().contains("The file is empty.")) << Message().toStdString();
}

TEST_F(MediaPlayerControlTest, FileNamesReachThePlayerAsTheyAre) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("http:"));
  // Each name holds something that could be misread on the way: quotes, a leading "--start=" that
  // looks like a player option, a scheme, or text outside ASCII.
  const std::string names[] = {"with spaces.mkv", "quote's \"double\".mkv", "--start=50.mkv",
                               "http:/inside.mkv", "日本語の動画.mkv"};
  for (const std::string& name : names) {
    std::filesystem::copy_file(Clip(), dir.File(name));
    std::string path = dir.File(name);
    // The system treats the doubled slash as one, so this names the file just copied to
    // http:/inside.mkv, while the text now contains "://" and could be taken for an address.
    if (name == "http:/inside.mkv") path = dir.Path() + "/http://inside.mkv";  // "://" in the path
    PutUrl(WindowsPathOf(path));
    EXPECT_TRUE(WaitFor([&] { return Opened() && Position() > 0.1 && Position() < 5; })) << name;
    EXPECT_TRUE(Message().isEmpty()) << name;
  }
}

TEST_F(MediaPlayerControlTest, UrlsWithASchemeAreOpenedAsAddresses) {
  // libavfilter generates this 5 s tone, so the test needs neither a file nor a network to open an
  // address with a scheme.
  PutUrl("av://lavfi:sine=frequency=300:duration=5");
  EXPECT_TRUE(WaitFor([&] { return Opened() && Position() > 0.2; }));
}

// A control created after another closed answers as a new one, whatever the closed one played
// and was set to; given the same file back, it plays on from where the host puts it.
TEST_F(MediaPlayerControlTest, ARebuiltControlAnswersAsANewOneUntilItIsGivenItsState) {
  // The start volume is read rather than assumed, and the rebuilt control is compared with it
  // further down.
  const LONG newVolume = Volume();
  PutUrl(WindowsPathOf(Clip()));
  PutVolume(30);
  PutMute(true);
  ASSERT_TRUE(WaitFor([&] { return Opened() && Position() > 1.0; }));
  const double saved = Position();

  Rebuild();
  WideString url;
  ASSERT_EQ(core_->get_URL(url.Receive()), S_OK);
  EXPECT_EQ(url.ToAnsi(), "");
  EXPECT_FALSE(HasMedia());
  EXPECT_FALSE(Opened());
  EXPECT_EQ(PlayState(), wmppsUndefined);
  EXPECT_EQ(Position(), 0.0);
  EXPECT_EQ(Volume(), newVolume);
  EXPECT_FALSE(Muted());

  PutUrl(WindowsPathOf(Clip()));
  PutVolume(30);
  PutPosition(saved);
  // The position put reads back at once as saved, so waiting for 0.3 s more proves that the file
  // really plays on from there.
  ASSERT_TRUE(WaitFor([&] { return Opened() && Position() > saved + 0.3; }))
      << Position() << " from " << saved;
  EXPECT_LT(Position(), saved + 3.0);
  EXPECT_EQ(PlayState(), wmppsPlaying);
  EXPECT_EQ(Volume(), 30);
  EXPECT_TRUE(Message().isEmpty()) << Message().toStdString();
}

// The file the closed control had open is let go when the new one is not given it: nothing
// plays unasked, and another file plays from its own start.
TEST_F(MediaPlayerControlTest, AFileTheNewControlIsNotGivenIsLetGo) {
  PutUrl(WindowsPathOf(Clip()));
  ASSERT_TRUE(WaitFor([&] { return Opened() && Position() > 1.0; }));
  Rebuild();
  QCoreApplication::processEvents();
  EXPECT_FALSE(HasMedia());
  EXPECT_EQ(PlayState(), wmppsUndefined);
  PutUrl("av://lavfi:sine=frequency=300:duration=5");
  ASSERT_TRUE(WaitFor([&] { return Opened() && Position() > 0.2; }));
  EXPECT_LT(Position(), 1.5);

  // Given another file than the one held, the new control opens that one.
  Rebuild();
  // Here no events are processed after the rebuild, so the earlier source is still held when a
  // different file is asked for.
  PutUrl(WindowsPathOf(Clip()));
  ASSERT_TRUE(WaitFor([&] { return Opened() && Position() > 0.2; }));
  EXPECT_LT(Position(), 1.5);
}

// The count includes "." and "..", and for the descriptor folder also the one opendir uses. These
// extras are the same on each call, so only differences between counts mean anything. A folder
// that cannot be opened counts as 0.
int CountEntries(const char* folder) {
  int count = 0;
  if (DIR* dir = opendir(folder)) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

TEST_F(MediaPlayerControlTest, ManyCreateAndDestroyCyclesLeakNothing) {
  core_.As<IHostedControl>()->Shutdown();
  core_.Reset();
  // Has to come before the counts below, or the fixture's own engine would be part of the baseline
  // and the end result would be lower.
  QCoreApplication::processEvents();  // the engine nobody took ends
  long objects = LiveComObjects();
  int fds = CountEntries("/proc/self/fd");
  int threads = CountEntries("/proc/self/task");
  for (int i = 0; i < 200; ++i) {
    ComPtr<IWMPCore> core;
    ASSERT_EQ(CoCreateInstance(CLSID_WindowsMediaPlayer, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IWMPCore, core.ReceiveVoid()),
              S_OK);
    auto hosted = core.As<IHostedControl>();
    hosted->AttachWindow(container_.get());
    // A file is opened in 10 of the 200 cycles (0, 20, up to 180), so closing is covered both with
    // and without media while the test stays short.
    if (i % 20 == 0) {
      WideString url = WideString::FromAnsi(WindowsPathOf(Clip()));
      core->put_URL(url.Get());
      WaitFor([&] {
        WMPOpenState state = wmposUndefined;
        core->get_openState(&state);
        return state == wmposMediaOpen;
      });
    }
    hosted->Shutdown();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(LiveComObjects(), objects);
  // Threads may end a little after the shutdown, so their count is waited for. Descriptors are
  // compared after that, when no ending thread can still hold one.
  EXPECT_TRUE(WaitFor([&] { return CountEntries("/proc/self/task") == threads; }))
      << CountEntries("/proc/self/task") << " threads, " << threads << " before";
  EXPECT_EQ(CountEntries("/proc/self/fd"), fds);
}

// An engine no control takes ends once the event loop turns.
TEST_F(MediaPlayerControlTest, AnEngineNoControlTakesEndsAtTheNextTurn) {
  core_.As<IHostedControl>()->Shutdown();
  core_.Reset();
  QCoreApplication::processEvents();
  // Taken with no control and no engine alive, this is the count to return to.
  const int threads = CountEntries("/proc/self/task");
  CreateControl();
  PutUrl(WindowsPathOf(Clip()));
  ASSERT_TRUE(WaitFor([&] { return Opened() && Position() > 0.5; }));
  // Shows that a playing engine adds threads. Without this, the wait at the end could be met
  // without anything having ended.
  ASSERT_GT(CountEntries("/proc/self/task"), threads);
  core_.As<IHostedControl>()->Shutdown();
  core_.Reset();
  // No events are processed by hand here, so the wait itself has to turn the loop for the engine
  // to end. Fewer threads than before are accepted too, since others may have finished meanwhile.
  EXPECT_TRUE(WaitFor([&] { return CountEntries("/proc/self/task") <= threads; }))
      << CountEntries("/proc/self/task") << " threads, " << threads << " before";
}

}  // namespace
