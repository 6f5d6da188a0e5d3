// SPDX-License-Identifier: GPL-3.0-or-later
// The control's menu, its window-wide keys and its sliders as a user meets them, with the real
// libmpv headless: the tracks of a file with two of each offered and chosen, the keys working
// with the focus on another button of the window, and a click on the seek bar's groove.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>

#include "../support/gui_test_support.h"
#include "../support/test_media.h"
#include "platform/wmp/MpvPlayer.h"
#include "platform/wmp/PlayerMenu.h"
#include "platform/wmp/PlayerView.h"

namespace {

// One SRT cue covering the first 30 seconds. The stream is a temporary, so the file is written out
// and closed when the statement ends, before the video is made from it.
void WriteSubtitles(const std::string& path, const char* text) {
  std::ofstream(path) << "1\n00:00:00,000 --> 00:00:30,000\n" << text << "\n";
}

// A window with an ordinary button above the player's container, so that the focus can be outside
// the control. Window and player are new for each test; the file with several tracks is shared by
// the suite.
class PlayerMenuKeysTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Made once for the suite and only read by the tests. Those that need another file make it in
    // a directory of their own.
    media_ = new TempDir;
    WriteSubtitles(media_->File("en.srt"), "Hello");
    WriteSubtitles(media_->File("ja.srt"), "Konnichiwa");
    ASSERT_TRUE(MakeMultiTrackVideo(media_->File("tracks.mkv"), 20, media_->File("en.srt"),
                                    media_->File("ja.srt")));
  }
  static void TearDownTestSuite() {
    // A static pointer has no owner to free it, so the suite does it after its last test.
    delete media_;
    media_ = nullptr;
  }
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->resize(480, 400);
    auto* layout = new QVBoxLayout(window_.get());
    button_ = new QPushButton("Another button", window_.get());
    // Counts the button's clicks, to show whether a key meant for the control pressed the button
    // instead.
    connect_ = QObject::connect(button_, &QPushButton::clicked, [this] { ++buttonPresses_; });
    layout->addWidget(button_);
    // The window is the parent of both the button and the container and deletes them; the raw
    // pointers only refer to them.
    container_ = new QWidget(window_.get());
    layout->addWidget(container_, 1);
    player_ = std::make_unique<MpvPlayer>();
    player_->AttachTo(container_);
    window_->show();
    // An unchecked cast: it relies on `View()` returning a `PlayerView`.
    view_ = static_cast<PlayerView*>(player_->View());
  }
  void TearDown() override {
    // The order matters: the player goes while the container it is attached to still exists, and
    // the window then takes the container and the button with it.
    QObject::disconnect(connect_);
    player_.reset();
    window_.reset();
  }
  void Play(const std::string& file) {
    player_->Load(QString::fromStdString(file), false);
    // Waits for the position to pass 0.2 s as well as for the load, so that a test starts with
    // playback really running.
    ASSERT_TRUE(WaitFor([&] { return player_->IsLoaded() && player_->Position() > 0.2; }));
  }
  // The track of `kind` libmpv plays, 0 for none.
  std::int64_t Playing(MediaTrack::Kind kind) {
    // The kind must be compared too, because ids count separately for each kind: the second audio
    // track and the second subtitle track both have id 2.
    for (const MediaTrack& track : player_->Tracks()) {
      if (track.kind == kind && track.selected) return track.id;
    }
    return 0;
  }
  QMenu* OpenMenu() {
    QWidget* surface = view_->Surface();
    QTest::mouseClick(surface, Qt::RightButton, Qt::NoModifier, surface->rect().center());
    QMenu* menu = nullptr;
    // The menu is looked up by name again at each try until it is visible. A function that returns
    // a value cannot use `ASSERT`, so on a timeout the result may be null and callers check it.
    EXPECT_TRUE(WaitFor([&] {
      menu = view_->findChild<QMenu*>("PlayerMenu");
      return menu && menu->isVisible();
    }));
    return menu;
  }
  // The texts keep the "&" that marks the access key, so expected entries must be written with it.
  static QStringList Entries(QMenu* menu) {
    QStringList entries;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) entries << action->text();
    }
    return entries;
  }
  // Matches the whole text, "&" included. A null result means there is no such entry, which is
  // what the test without subtitles looks for.
  static QAction* Entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }

  static TempDir* media_;
  std::unique_ptr<QWidget> window_;
  QPushButton* button_ = nullptr;
  QMetaObject::Connection connect_;
  int buttonPresses_ = 0;
  QWidget* container_ = nullptr;
  std::unique_ptr<MpvPlayer> player_;
  PlayerView* view_ = nullptr;
};

TempDir* PlayerMenuKeysTest::media_ = nullptr;

TEST_F(PlayerMenuKeysTest, TheMenuOffersTheFilesTracksAndAChoiceTakesEffect) {
  Play(media_->File("tracks.mkv"));
  // Five is one video, two audio and two subtitle tracks. The menu must not be opened before all
  // of them are known.
  ASSERT_TRUE(WaitFor([&] { return player_->Tracks().size() >= 5; }));
  int clicks = 0;
  // Button 2 is the right one in the control's click event; other buttons add nothing.
  player_->onClick = [&](short button, short, int, int) { clicks += button == 2; };
  QMenu* menu = OpenMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(clicks, 1);  // the host hears the right-click as the control's click, as before
  EXPECT_EQ(Entries(menu),
            (QStringList{"&Pause", "S&top", "&Audio", "&Subtitles", "&Full screen"}));
  QMenu* audio = Entry(menu, "&Audio")->menu();
  QMenu* subtitles = Entry(menu, "&Subtitles")->menu();
  EXPECT_EQ(Entries(audio), (QStringList{"&1: eng", "&2: ger - Kommentar"}));
  EXPECT_EQ(Entries(subtitles), (QStringList{"&Off", "&1: eng", "&2: jpn"}));
  EXPECT_TRUE(Entry(audio, "&1: eng")->isChecked());

  Entry(audio, "&2: ger - Kommentar")->trigger();
  Entry(subtitles, "&2: jpn")->trigger();
  // The choices reach libmpv asynchronously, so the result is waited for and read from the
  // player's tracks, not from the menu's check marks.
  EXPECT_TRUE(WaitFor([&] {
    return Playing(MediaTrack::Kind::kAudio) == 2 && Playing(MediaTrack::Kind::kSubtitle) == 2;
  }));
  menu->close();
  // Opened anew so that the check mark shows the track now playing and not the state of the menu
  // just closed.
  menu = OpenMenu();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(Entry(Entry(menu, "&Audio")->menu(), "&2: ger - Kommentar")->isChecked());
  Entry(Entry(menu, "&Subtitles")->menu(), "&Off")->trigger();
  EXPECT_TRUE(WaitFor([&] { return Playing(MediaTrack::Kind::kSubtitle) == 0; }));
}

// A sound alone has no subtitles to offer; a file with one audio track shows it checked.
TEST_F(PlayerMenuKeysTest, ASoundAloneOffersNoSubtitles) {
  TempDir dir;
  ASSERT_TRUE(MakeTestVideo(dir.File("clip.mkv"), 10));
  Play(dir.File("clip.mkv"));
  ASSERT_TRUE(WaitFor([&] { return !player_->Tracks().empty(); }));
  QMenu* menu = OpenMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(Entry(menu, "&Subtitles"), nullptr);
  QMenu* audio = Entry(menu, "&Audio")->menu();
  // One entry only: audio, unlike subtitles, has no "Off". The assertion also guards the index
  // below.
  ASSERT_EQ(audio->actions().size(), 1);
  EXPECT_TRUE(audio->actions()[0]->isChecked());
}

// With the focus on another button of the window, the control's keys act as its buttons do, and
// the keys the button needs stay the button's.
TEST_F(PlayerMenuKeysTest, TheControlsKeysWorkWindowWideWithTheFocusElsewhere) {
  Play(media_->File("tracks.mkv"));
  // Qt matches window-wide shortcuts only in the active window, so it must be active before a key
  // is sent.
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  button_->setFocus();
  ASSERT_TRUE(WaitFor([&] { return button_->hasFocus(); }));
  struct Key {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<bool()> done;
  };
  // Read before the keys are sent. The rows depend on their order: F8 takes 5 off this volume and
  // F9 must bring it back, just as the second Ctrl+P and the second F7 undo the first.
  const int volume = player_->Volume();
  const Key keys[] = {
      {"Ctrl+P pauses", Qt::Key_P, Qt::ControlModifier, [&] { return player_->Paused(); }},
      {"Ctrl+P plays", Qt::Key_P, Qt::ControlModifier,
       [&] { return player_->State() == PlayState::kPlaying; }},
      {"Ctrl+S stops", Qt::Key_S, Qt::ControlModifier, [&] { return player_->Stopped(); }},
      {"F7 mutes", Qt::Key_F7, Qt::NoModifier, [&] { return player_->Muted(); }},
      {"F7 unmutes", Qt::Key_F7, Qt::NoModifier, [&] { return !player_->Muted(); }},
      {"F8 lowers", Qt::Key_F8, Qt::NoModifier, [&] { return player_->Volume() == volume - 5; }},
      {"F9 raises", Qt::Key_F9, Qt::NoModifier, [&] { return player_->Volume() == volume; }},
  };
  for (const Key& key : keys) {
    QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
    EXPECT_TRUE(WaitFor(key.done)) << key.what;
  }
  // Full screen and back, from the window the view is in at the time.
  QTest::keyClick(button_, Qt::Key_Return, Qt::AltModifier);
  ASSERT_TRUE(WaitFor([&] { return view_->FullScreen(); })) << "Alt+Enter";
  // In full screen the view may be in another top-level window, so the window is asked for again
  // and the key is sent there.
  QWidget* stage = view_->window();
  stage->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(stage));
  // The full-screen window may have no focused widget; the key then goes to the window itself.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : stage,
                  Qt::Key_Escape);
  EXPECT_TRUE(WaitFor([&] { return !view_->FullScreen(); })) << "Escape";
  // Covers every key so far, including Alt+Enter, which was sent straight to the button.
  EXPECT_EQ(buttonPresses_, 0);
  // Space stays the focused button's.
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  button_->setFocus();
  const PlayState before = player_->State();
  QTest::keyClick(button_, Qt::Key_Space);
  // No wait is needed: `keyClick` delivers press and release before it returns, and the button
  // emits its click on the release.
  EXPECT_EQ(buttonPresses_, 1);
  EXPECT_EQ(player_->State(), before);
}

// A click on the seek bar's groove puts the position where it was clicked.
TEST_F(PlayerMenuKeysTest, AClickOnTheGrooveSeeksThere) {
  TempDir dir;
  ASSERT_TRUE(MakeTestVideo(dir.File("clip.mkv"), 40));
  Play(dir.File("clip.mkv"));
  // Paused, so that only the click can move the position.
  player_->SetPaused(true);
  auto* slider = view_->findChild<QSlider*>("Position");
  ASSERT_TRUE(WaitFor([&] { return slider->maximum() > 0 && slider->isEnabled(); }));
  QStyleOptionSlider option;
  // `initFrom` fills in only what all widgets share. Orientation and range belong to sliders and
  // must be set by hand before the style is asked for the groove.
  option.initFrom(slider);
  option.orientation = Qt::Horizontal;
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  const QRect groove =
      slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
  for (double fraction : {0.25, 0.75}) {
    SCOPED_TRACE(fraction);
    const QPoint at(groove.left() + static_cast<int>(groove.width() * fraction),
                    groove.center().y());
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, at);
    // The targets are 10 s and 30 s. The tolerance of 2.5 s allows for the coarse pixel position,
    // yet is far too small for one target to pass as the other.
    const double wanted = 40 * fraction;
    EXPECT_TRUE(WaitFor([&] { return std::abs(player_->Position() - wanted) < 2.5; }))
        << player_->Position() << " for " << wanted;
  }
}

// Dragging the knob shows the time it is at and seeks as it goes, the last seek where it is let
// go.
TEST_F(PlayerMenuKeysTest, DraggingTheKnobSeeksAsItGoes) {
  TempDir dir;
  ASSERT_TRUE(MakeTestVideo(dir.File("clip.mkv"), 40));
  Play(dir.File("clip.mkv"));
  player_->SetPaused(true);
  auto* slider = view_->findChild<QSlider*>("Position");
  ASSERT_TRUE(WaitFor([&] { return slider->maximum() > 0; }));
  slider->setSliderDown(true);
  // The slider counts tenths of a second, so 100 is 10 s and 250 is 25 s. With the slider held
  // down, setting its position acts as a drag.
  slider->setSliderPosition(100);  // 10 s, as a drag moves it
  // Checked without waiting: while the knob is held, the time shown is the knob's and not the
  // player's.
  EXPECT_EQ(view_->TimesShown(), "0:10 / 0:40");
  EXPECT_TRUE(WaitFor([&] { return std::abs(player_->Position() - 10) < 0.5; }));
  slider->setSliderPosition(250);
  EXPECT_EQ(view_->TimesShown(), "0:25 / 0:40");
  slider->setSliderDown(false);
  // A closer tolerance than during the drag, because the last seek must land where the knob was
  // let go.
  EXPECT_TRUE(WaitFor([&] { return std::abs(player_->Position() - 25) < 0.2; }))
      << player_->Position();
}

TEST(PlayerMenuLabels, TracksAreNamedAsTheFileNamesThem) {
  struct Row {
    MediaTrack track;
    int number;
    const char* label;
  };
  // A title follows the language after a dash, and a track with neither is called by its number.
  // The last flag set gives "(file)". The "&" makes the digit an access key, which can be only one
  // character, so 12 has none.
  const Row rows[] = {
      {{MediaTrack::Kind::kAudio, 1, "eng", "", false, false}, 1, "&1: eng"},
      {{MediaTrack::Kind::kAudio, 2, "ger", "Kommentar", false, false}, 2, "&2: ger - Kommentar"},
      {{MediaTrack::Kind::kSubtitle, 3, "", "", false, true}, 3, "&3: (file)"},
      {{MediaTrack::Kind::kSubtitle, 12, "", "", false, false}, 12, "12: Track 12"},
  };
  for (const Row& row : rows) EXPECT_EQ(TrackLabel(row.track, row.number).toStdString(), row.label);
}

}  // namespace
