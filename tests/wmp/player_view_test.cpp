// SPDX-License-Identifier: GPL-3.0-or-later
// The player's own window as a user drives it, with the real libmpv headless: the transport
// button's state, the keys on the picture, the wheel, full screen for the view alone, and the
// bar's tooltips and keyboard order.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>

#include "../support/gui_test_support.h"
#include "../support/test_media.h"
#include "platform/wmp/MpvPlayer.h"
#include "platform/wmp/PlayerView.h"
#include "platform/wmp/TransportIcons.h"

namespace {

QImage Picture(const QIcon& icon) {
  return icon.pixmap(16, 16).toImage();
}

class PlayerViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    media_ = new TempDir;
    ASSERT_TRUE(MakeTestVideo(media_->File("clip.mkv"), 30));
    ASSERT_TRUE(MakeTestVideo(media_->File("short.mkv"), 1));
  }
  static void TearDownTestSuite() {
    delete media_;
    media_ = nullptr;
  }
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->resize(480, 360);
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    container_ = new QWidget(window_.get());
    layout->addWidget(container_);
    player_ = std::make_unique<MpvPlayer>();
    ASSERT_TRUE(player_->IsOpen()) << player_->Error().toStdString();
    player_->AttachTo(container_);
    window_->show();
    view_ = static_cast<PlayerView*>(player_->View());
    surface_ = view_->Surface();
  }
  void TearDown() override {
    player_.reset();
    window_.reset();
  }

  static QString Clip(const char* name = "clip.mkv") {
    return QString::fromStdString(media_->File(name));
  }
  // Loads the clip and waits until it plays.
  void Play() {
    player_->Load(Clip(), false);
    ASSERT_TRUE(WaitFor([&] { return player_->IsLoaded() && player_->Position() > 0.2; }));
  }
  QToolButton* Button(const char* name) { return view_->findChild<QToolButton*>(name); }
  // Whether the button shows `picture`, drawn in the colour of the bar it is on.
  bool Shows(const char* button, TransportPicture picture) {
    QToolButton* shown = Button(button);
    const QColor colour = TransportIconColour(shown->parentWidget()->palette());
    return Picture(shown->icon()) == Picture(TransportIcon(picture, colour));
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(surface_, key, modifiers);
  }
  void Wheel(QWidget* over, int angle) {
    QPointF at = over->rect().center();
    QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &event);
  }
  // A double-click as a mouse makes it: press, release, double-click, release.
  void DoubleClick(QWidget* on) {
    QPoint at = on->rect().center();
    QTest::mouseClick(on, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(on, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(on, Qt::LeftButton, Qt::NoModifier, at);
  }
  // The player is at `seconds`, and the bar shows it, as the next key starts from there.
  bool PositionNear(double seconds) {
    double shown = view_->findChild<QSlider*>("Position")->value() / 10.0;
    return std::abs(player_->Position() - seconds) < 0.3 && std::abs(shown - seconds) < 0.3;
  }

  static TempDir* media_;
  std::unique_ptr<QWidget> window_;
  QWidget* container_ = nullptr;
  std::unique_ptr<MpvPlayer> player_;
  PlayerView* view_ = nullptr;
  QWidget* surface_ = nullptr;
};

TempDir* PlayerViewTest::media_ = nullptr;

TEST_F(PlayerViewTest, TheTransportButtonOffersPlayUnlessPlaying) {
  ASSERT_NE(Picture(TransportIcon(TransportPicture::Play, Qt::black)),
            Picture(TransportIcon(TransportPicture::Pause, Qt::black)));
  TempDir dir;
  std::ofstream(dir.File("empty.mkv")).close();
  struct Step {
    const char* state;
    std::function<void()> act;
    std::function<bool()> reached;
    bool offersPlay;
  };
  const Step steps[] = {
      {"idle", [] {}, [] { return true; }, true},
      {"playing", [&] { player_->Load(Clip(), false); },
       [&] { return player_->IsLoaded() && player_->Position() > 0.2; }, false},
      {"paused", [&] { player_->SetPaused(true); }, [&] { return player_->Paused(); }, true},
      {"playing again", [&] { player_->SetPaused(false); }, [&] { return !player_->Paused(); },
       false},
      {"stopped", [&] { player_->Stop(); }, [&] { return player_->Stopped(); }, true},
      {"failed", [&] { player_->Load(QString::fromStdString(dir.File("empty.mkv")), false); },
       [&] { return !player_->HasMedia(); }, true},
      {"ended", [&] { player_->Load(Clip("short.mkv"), false); }, [&] { return player_->Ended(); },
       true},
      {"playing once more", [&] { player_->Load(Clip(), false); },
       [&] { return player_->IsLoaded() && player_->Position() > 0.2; }, false},
      {"unloaded", [&] { player_->Unload(); }, [&] { return !player_->HasMedia(); }, true},
  };
  for (const Step& step : steps) {
    step.act();
    ASSERT_TRUE(WaitFor(step.reached)) << step.state;
    const TransportPicture icon =
        step.offersPlay ? TransportPicture::Play : TransportPicture::Pause;
    EXPECT_TRUE(WaitFor([&] { return Shows("PlayPause", icon); })) << step.state;
    EXPECT_TRUE(Button("PlayPause")->toolTip().startsWith(step.offersPlay ? "Play" : "Pause"))
        << step.state << ": " << Button("PlayPause")->toolTip().toStdString();
  }
}

TEST_F(PlayerViewTest, SpaceOnThePicturePlaysAndPausesOncePerPress) {
  Play();
  Key(Qt::Key_Space);
  EXPECT_TRUE(player_->Paused());
  Key(Qt::Key_Space);
  EXPECT_FALSE(player_->Paused());
  // A held key: one press, then repeats. It toggles once.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
  QApplication::sendEvent(surface_, &press);
  for (int i = 0; i < 3; ++i) QApplication::sendEvent(surface_, &repeat);
  EXPECT_TRUE(player_->Paused());
}

// While a file plays, the bar's knob and times follow its clock, second by second.
TEST_F(PlayerViewTest, TheBarFollowsTheClockWhilePlaying) {
  Play();
  auto* knob = view_->findChild<QSlider*>("Position");
  ASSERT_TRUE(WaitFor([&] { return knob->value() >= 10; }, std::chrono::seconds(5)))
      << knob->value();
  const int from = knob->value();
  const QString shown = view_->TimesShown();
  EXPECT_TRUE(WaitFor([&] { return knob->value() >= from + 10; }, std::chrono::seconds(5)))
      << knob->value() << " from " << from;
  EXPECT_NE(view_->TimesShown(), shown);
  EXPECT_NEAR(knob->value() / 10.0, player_->Position(), 1.2);
}

TEST_F(PlayerViewTest, LeftAndRightSeekFiveSecondsAndQuickPressesAddUp) {
  Play();
  Key(Qt::Key_Space);  // paused, so that the position stands still between looks
  ASSERT_TRUE(WaitFor([&] { return player_->Paused(); }));
  const double start = player_->Position();
  struct Step {
    std::vector<Qt::Key> keys;
    double expected;  // seconds from the start
  };
  const Step steps[] = {
      {{Qt::Key_Right}, 5},
      {{Qt::Key_Right, Qt::Key_Right}, 15},
      {{Qt::Key_Left}, 10},
      {{Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}, -start},  // not before 0
  };
  for (const Step& step : steps) {
    for (Qt::Key key : step.keys) Key(key);
    EXPECT_TRUE(WaitFor([&] { return PositionNear(start + step.expected); }))
        << "expected " << start + step.expected << ", at " << player_->Position();
  }
  // With a modifier the key is not the player's.
  double at = player_->Position();
  Key(Qt::Key_Right, Qt::AltModifier);
  Key(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_FALSE(WaitFor([&] { return !PositionNear(at); }, std::chrono::milliseconds(500)))
      << at << " then " << player_->Position();
}

// Set through assistive technology, the sliders seek the player and set its volume, and the mute
// toggle mutes it, as the user's own hand does.
TEST_F(PlayerViewTest, AssistiveTechnologySeeksSetsTheVolumeAndMutes) {
  Play();
  Key(Qt::Key_Space);  // paused, so that the position stands still between looks
  ASSERT_TRUE(WaitFor([&] { return player_->Paused(); }));
  auto accessible = [&](const char* name) {
    return QAccessible::queryAccessibleInterface(view_->findChild<QWidget*>(name));
  };
  QAccessibleValueInterface* position = accessible("Position")->valueInterface();
  ASSERT_NE(position, nullptr);
  for (double seconds : {20.0, 4.0}) {
    position->setCurrentValue(seconds * 10);  // the slider counts tenths of a second
    EXPECT_TRUE(WaitFor([&] { return PositionNear(seconds); }))
        << "expected " << seconds << ", at " << player_->Position();
  }
  QAccessibleValueInterface* volume = accessible("Volume")->valueInterface();
  ASSERT_NE(volume, nullptr);
  volume->setCurrentValue(30);
  EXPECT_EQ(player_->Volume(), 30);
  ASSERT_FALSE(player_->Muted());
  accessible("Mute")->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(player_->Muted());
  EXPECT_TRUE(WaitFor([&] { return Button("Mute")->isChecked(); }));
}

TEST_F(PlayerViewTest, UpAndDownChangeTheVolumeWithinItsRange) {
  struct Case {
    int from;
    Qt::Key key;
    int expected;
  };
  const Case cases[] = {{50, Qt::Key_Up, 55},
                        {50, Qt::Key_Down, 45},
                        {98, Qt::Key_Up, 100},
                        {100, Qt::Key_Up, 100},
                        {3, Qt::Key_Down, 0}};
  for (const Case& c : cases) {
    player_->SetVolume(c.from);
    Key(c.key);
    EXPECT_EQ(player_->Volume(), c.expected) << c.from;
    EXPECT_EQ(view_->VolumeShown(), c.expected) << c.from;
  }
}

TEST_F(PlayerViewTest, MMutesAndTheMuteButtonShowsIt) {
  Play();
  ASSERT_FALSE(player_->Muted());
  Key(Qt::Key_M);
  EXPECT_TRUE(player_->Muted());
  EXPECT_TRUE(WaitFor([&] { return Shows("Mute", TransportPicture::Muted); }));
  Key(Qt::Key_M, Qt::ControlModifier);
  EXPECT_TRUE(player_->Muted());
  Key(Qt::Key_M);
  EXPECT_FALSE(player_->Muted());
  EXPECT_TRUE(WaitFor([&] { return Shows("Mute", TransportPicture::Volume); }));
}

TEST_F(PlayerViewTest, TheWheelOverThePictureChangesTheVolume) {
  struct Case {
    std::vector<int> angles;  // one wheel event each; a notch is 120
    int expected;
  };
  // Each case starts with no turn short of a notch left over; the last leaves one.
  const Case cases[] = {
      {{120}, 55}, {{-240}, 40}, {{60, 60}, 55}, {{-120, -120, 120}, 45}, {{40}, 50}};
  for (const Case& c : cases) {
    player_->SetVolume(50);
    for (int angle : c.angles) Wheel(surface_, angle);
    EXPECT_EQ(player_->Volume(), c.expected) << c.angles.size() << " events";
  }
  // Over the bar the wheel is the bar's: the mute button does not change the volume.
  player_->SetVolume(50);
  Wheel(Button("Mute"), 120);
  EXPECT_EQ(player_->Volume(), 50);
}

TEST_F(PlayerViewTest, ADoubleClickTogglesFullScreenForTheViewAlone) {
  Play();
  int clicks = 0;
  player_->onClick = [&](short, short, int, int) { ++clicks; };
  const QSize windowSize = window_->size(), containerSize = container_->size();
  const QRect screen = view_->screen()->geometry();

  DoubleClick(surface_);
  EXPECT_EQ(clicks, 2);  // the host still hears both clicks
  ASSERT_TRUE(WaitFor([&] { return view_->FullScreen(); }));
  QWidget* stage = view_->window();
  EXPECT_NE(stage, window_.get());
  EXPECT_TRUE(stage->isFullScreen());
  EXPECT_TRUE(WaitFor([&] { return view_->isVisible() && stage->geometry() == screen; }))
      << stage->geometry().width() << "x" << stage->geometry().height();
  EXPECT_EQ(view_->size(), screen.size());
  EXPECT_EQ(window_->size(), windowSize);
  EXPECT_EQ(container_->size(), containerSize);
  EXPECT_TRUE(player_->IsLoaded());

  // Escape returns it, filling its container again; so do a second double-click and closing the
  // full-screen window.
  for (auto leave : std::vector<std::function<void()>>{[&] { Key(Qt::Key_Escape); },
                                                       [&] { DoubleClick(surface_); },
                                                       [&] { view_->window()->close(); }}) {
    leave();
    ASSERT_TRUE(WaitFor([&] { return !view_->FullScreen(); }));
    EXPECT_EQ(view_->parentWidget(), container_);
    EXPECT_TRUE(WaitFor([&] { return view_->isVisible() && view_->size() == containerSize; }));
    EXPECT_EQ(window_->size(), windowSize);
    DoubleClick(surface_);
    ASSERT_TRUE(WaitFor([&] { return view_->FullScreen(); }));
  }
  EXPECT_TRUE(player_->IsLoaded());
  EXPECT_FALSE(player_->Paused());
}

TEST_F(PlayerViewTest, EscapeWithoutFullScreenLeavesTheViewWhereItIs) {
  Key(Qt::Key_Escape);
  EXPECT_FALSE(WaitFor([&] { return view_->FullScreen(); }, std::chrono::milliseconds(300)));
  EXPECT_EQ(view_->parentWidget(), container_);
}

// With nothing loaded, what would do nothing is greyed and Tab passes it by; a file brings it
// back.
TEST_F(PlayerViewTest, WithNothingLoadedTheTransportIsGreyed) {
  const char* idle[] = {"PlayPause", "Stop", "Position"};
  for (const char* name : idle) {
    EXPECT_FALSE(view_->findChild<QWidget*>(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(view_->findChild<QWidget*>("Volume")->isEnabled());  // the volume is carried over
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  surface_->setFocus();
  QTest::keyClick(surface_, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "Mute");
  Play();
  for (const char* name : idle) {
    EXPECT_TRUE(view_->findChild<QWidget*>(name)->isEnabled()) << name;
  }
  player_->Unload();
  EXPECT_FALSE(view_->findChild<QWidget*>("PlayPause")->isEnabled());
}

TEST_F(PlayerViewTest, TheBarHasTooltipsAndTabWalksItFromThePicture) {
  Play();
  const char* order[] = {"PlayPause", "Stop", "Position", "Mute", "Volume"};
  for (const char* name : order) {
    auto* control = view_->findChild<QWidget*>(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_FALSE(control->toolTip().isEmpty()) << name;
    EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus) << name;
  }
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  surface_->setFocus();
  ASSERT_TRUE(WaitFor([&] { return surface_->hasFocus(); }));
  for (const char* name : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name);
  }
  // From the bar, the keys still reach the player: M on the focused volume slider mutes.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_M);
  EXPECT_TRUE(player_->Muted());
}

// The clock moves at every frame; the bar redraws only what the eye can tell apart: the times
// once a second, the knob in steps of a few tenths, and any jump at once.
TEST(PlayerViewTimes, TheKnobMovesInVisibleStepsAndJumpsAtOnce) {
  PlayerView view;
  view.resize(480, 320);
  view.layout()->activate();
  auto* knob = view.findChild<QSlider*>("Position");
  struct Step {
    double position;
    int knob;  // tenths of a second
    const char* times;
  };
  const Step steps[] = {
      {10.0, 100, "0:10 / 0:30"},                                // the first time: shown
      {10.04, 100, "0:10 / 0:30"},                               // a frame later: nothing to redraw
      {10.2, 100, "0:10 / 0:30"},  {10.35, 103, "0:10 / 0:30"},  // a visible step
      {11.0, 110, "0:11 / 0:30"},  {4.0, 40, "0:04 / 0:30"},     // a seek back
      {4.1, 40, "0:04 / 0:30"},    {0.0, 0, "0:00 / 0:30"},      // stopped
      {45.0, 300, "0:45 / 0:30"},                                // never beyond the end
  };
  for (const Step& step : steps) {
    view.SetTimes(step.position, 30);
    EXPECT_EQ(knob->value(), step.knob) << step.position;
    EXPECT_EQ(view.TimesShown(), step.times) << step.position;
  }
  view.SetTimes(10.1, 60);  // a new length shows at once
  EXPECT_EQ(knob->maximum(), 600);
  EXPECT_EQ(knob->value(), 101);
}

// However narrow the window, the times are never cut: the length goes first, then the font
// shrinks.
TEST(PlayerViewTimes, ANarrowBarDropsTheLengthRatherThanCutTheText) {
  struct Row {
    int width;
    const char* shown;
  };
  for (Row row : {Row{480, "1:05 / 2:00:00"}, Row{170, "1:05"}, Row{60, "1:05"}}) {
    PlayerView view;
    view.resize(row.width, 200);
    view.SetTimes(65, 7200);
    view.show();  // the bar lays out its row once shown
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QApplication::processEvents();
    EXPECT_EQ(view.TimesShown().toStdString(), row.shown) << row.width;
  }
}

// Qt keeps an icon's drawn pictures in its pixmap cache under the icon's key: a view that made
// new icons for every player, or at every play and pause, would add to that cache each time.
TEST(PlayerViewIcons, EveryViewAndEveryToggleReusesTheSameIcons) {
  auto keyOf = [](PlayerView& view, const char* button) {
    return view.findChild<QToolButton*>(button)->icon().cacheKey();
  };
  PlayerView first;
  const qint64 play = keyOf(first, "PlayPause"), mute = keyOf(first, "Mute");
  first.SetPaused(false);
  EXPECT_NE(keyOf(first, "PlayPause"), play);  // the pause picture
  first.SetPaused(true);
  first.SetMuted(true);
  first.SetMuted(false);
  EXPECT_EQ(keyOf(first, "PlayPause"), play);
  EXPECT_EQ(keyOf(first, "Mute"), mute);

  PlayerView rebuilt;
  EXPECT_EQ(keyOf(rebuilt, "PlayPause"), play);
  EXPECT_EQ(keyOf(rebuilt, "Stop"), keyOf(first, "Stop"));
  EXPECT_EQ(keyOf(rebuilt, "Mute"), mute);
}

}  // namespace
