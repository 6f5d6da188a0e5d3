// SPDX-License-Identifier: GPL-3.0-or-later
// The player's own window as assistive technology and the desktop's theme meet it, on a view of
// its own (no player behind it): every control's role and name, the sliders' values as text and
// set as a drag sets them, mute as a toggle, an announced message; the bar's pictures standing
// out against the bar on a light and a dark theme, made once per colour; the focus ring around
// the picture; every text in Japanese under a Japanese locale.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/gui_test_support.h"
#include "../support/theme.h"
#include "../support/translations.h"
#include "../support/transport_pictures.h"
#include "platform/wmp/PlayerView.h"

namespace {

QAccessibleInterface* Accessible(QWidget* widget) {
  return QAccessible::queryAccessibleInterface(widget);
}
std::string NameOf(QWidget* widget) {
  return Accessible(widget)->text(QAccessible::Name).toStdString();
}

class TransportA11y : public ::testing::Test {
 protected:
  void SetUp() override { Make(); }
  // A new view, which reads its texts in the language installed now.
  void Make() {
    view_ = std::make_unique<PlayerView>();
    view_->resize(480, 360);
    view_->onSeek = [this](double seconds) { seeks_.push_back(seconds); };
    view_->onVolume = [this](int volume) { volumes_.push_back(volume); };
    view_->onMute = [this] { ++mutes_; };
  }
  QWidget* Child(const char* name) const {
    auto* child = view_->findChild<QWidget*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QAccessibleValueInterface* ValueOf(const char* name) const {
    QAccessibleInterface* accessible = Accessible(Child(name));
    return accessible ? accessible->valueInterface() : nullptr;
  }

  std::unique_ptr<PlayerView> view_;
  std::vector<double> seeks_;
  std::vector<int> volumes_;
  int mutes_ = 0;
};

TEST_F(TransportA11y, EveryControlHasARoleAndAName) {
  ScopedTranslations english(English());
  Make();
  struct Case {
    const char* object;
    QAccessible::Role role;
    const char* name;
  };
  const Case cases[] = {
      {"VideoSurface", QAccessible::Graphic, "Picture"},
      {"PlayPause", QAccessible::Button, "Play"},
      {"Stop", QAccessible::Button, "Stop"},
      {"Position", QAccessible::Slider, "Position"},
      {"Times", QAccessible::StaticText, "Time"},
      {"Mute", QAccessible::CheckBox, "Mute"},
      {"Volume", QAccessible::Slider, "Volume"},
  };
  for (const Case& c : cases) {
    QAccessibleInterface* accessible = Accessible(Child(c.object));
    ASSERT_NE(accessible, nullptr) << c.object;
    EXPECT_EQ(accessible->role(), c.role) << c.object;
    EXPECT_EQ(NameOf(Child(c.object)), c.name) << c.object;
  }
  // The visible texts are those the bar always had.
  EXPECT_EQ(Child("PlayPause")->toolTip().toStdString(), "Play (Space)");
  EXPECT_EQ(Child("Mute")->toolTip().toStdString(), "Mute (M)");
  EXPECT_EQ(view_->TimesShown().toStdString(), "0:00 / 0:00");
  EXPECT_EQ(Accessible(Child("Times"))->text(QAccessible::Value).toStdString(), "0:00 / 0:00");
}

TEST_F(TransportA11y, NamesAndStatesFollowWhatThePlayerDoes) {
  ScopedTranslations english(English());
  Make();
  QWidget* playPause = Child("PlayPause");
  QWidget* mute = Child("Mute");
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* playPauseName;
    bool muted;
  };
  const Step steps[] = {
      {"idle", [] {}, "Play", false},
      {"playing", [&] { view_->SetPaused(false); }, "Pause", false},
      {"muted", [&] { view_->SetMuted(true); }, "Pause", true},
      {"paused", [&] { view_->SetPaused(true); }, "Play", true},
      {"unmuted", [&] { view_->SetMuted(false); }, "Play", false},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(NameOf(playPause), step.playPauseName) << step.what;
    EXPECT_TRUE(Accessible(mute)->state().checkable) << step.what;
    EXPECT_EQ(Accessible(mute)->state().checked, step.muted) << step.what;
  }
  EXPECT_EQ(mutes_, 0) << "the player's own state is no wish of the user's";
  view_->SetPictureName("Big Buck Bunny");
  EXPECT_EQ(NameOf(Child("VideoSurface")), "Big Buck Bunny");
  view_->SetPictureName(QString());
  EXPECT_EQ(NameOf(Child("VideoSurface")), "Picture");
}

TEST_F(TransportA11y, TheSlidersValuesReadAsTimeAndPercent) {
  ScopedTranslations english(English());
  Make();
  struct Case {
    double position, duration;
    const char* text;
  };
  for (const Case& c : {Case{62, 120, "1:02 of 2:00"}, Case{3725, 7200, "1:02:05 of 2:00:00"},
                        Case{0, 0, "0:00 of 0:00"}}) {
    view_->SetTimes(c.position, c.duration);
    EXPECT_EQ(Accessible(Child("Position"))->text(QAccessible::Value).toStdString(), c.text);
    // AT-SPI as Qt speaks it carries no value text; the description does.
    EXPECT_EQ(Accessible(Child("Position"))->text(QAccessible::Description).toStdString(), c.text);
  }
  for (int volume : {0, 35, 100}) {
    view_->SetVolume(volume);
    EXPECT_EQ(Accessible(Child("Volume"))->text(QAccessible::Value).toStdString(),
              std::to_string(volume) + "%");
  }
}

// A value set through assistive technology is the user's: the position seeks, the volume is set,
// each once, as a drag's end does; values out of range are held to it.
TEST_F(TransportA11y, ASliderSetThroughAccessibilitySeeksAndSetsTheVolume) {
  view_->SetTimes(10, 120);
  ASSERT_NE(ValueOf("Position"), nullptr);
  struct Seek {
    double set;     // tenths of a second, as the slider counts
    double sought;  // seconds
  };
  for (const Seek& s : {Seek{620, 62}, Seek{0, 0}, Seek{5000, 120}}) {
    seeks_.clear();
    ValueOf("Position")->setCurrentValue(s.set);
    EXPECT_EQ(seeks_, std::vector<double>{s.sought}) << s.set;
    EXPECT_EQ(ValueOf("Position")->currentValue().toDouble(), s.sought * 10) << s.set;
  }
  // A slider that is off moves for nobody.
  seeks_.clear();
  Child("Position")->setEnabled(false);
  ValueOf("Position")->setCurrentValue(300);
  EXPECT_TRUE(seeks_.empty());
  Child("Position")->setEnabled(true);

  ASSERT_NE(ValueOf("Volume"), nullptr);
  seeks_.clear();
  for (int volume : {30, 100, 0}) {
    volumes_.clear();
    ValueOf("Volume")->setCurrentValue(volume);
    EXPECT_EQ(volumes_, std::vector<int>{volume});
    EXPECT_EQ(view_->VolumeShown(), volume);
  }
  EXPECT_TRUE(seeks_.empty()) << "the volume seeks nothing";
}

TEST_F(TransportA11y, TheMuteToggleAndThePlayButtonActForAssistiveTechnology) {
  int plays = 0;
  view_->onPlayPause = [&] { ++plays; };
  QAccessibleActionInterface* mute = Accessible(Child("Mute"))->actionInterface();
  ASSERT_NE(mute, nullptr);
  ASSERT_TRUE(mute->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  mute->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(mutes_, 1);
  QAccessibleActionInterface* play = Accessible(Child("PlayPause"))->actionInterface();
  ASSERT_NE(play, nullptr);
  play->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(WaitFor([&] { return plays == 1; }));
}

TEST_F(TransportA11y, AMessageOnThePictureIsAnAlertNamedByItsText) {
  QWidget* message = Child("PlayerMessage");
  EXPECT_TRUE(Accessible(message)->state().invisible);
  view_->show();
  view_->ShowMessage("Cannot play this media.\nThe file is empty.");
  QAccessibleInterface* accessible = Accessible(message);
  EXPECT_EQ(accessible->role(), QAccessible::AlertMessage);
  EXPECT_EQ(NameOf(message), "Cannot play this media.\nThe file is empty.");
  EXPECT_FALSE(accessible->state().invisible);
  view_->ClearMessage();
  EXPECT_TRUE(Accessible(message)->state().invisible);
}

// The strongest tenth of a picture's pixels (and at least a dozen) stand out by 3:1 against the
// bar, on a light and on a dark theme, in every state, and again after the theme changes under
// a view already shown.
TEST(TransportIconsTheme, ThePicturesStandOutAgainstTheBarOnEveryTheme) {
  ExpectPicturesStandOutOnLightAndDark();
  // A view shown on a light theme, then the desktop turns dark.
  ScopedPalette light(LightPalette());
  PlayerView view;
  view.resize(480, 360);
  view.show();
  {
    ScopedPalette dark(DarkPalette());
    QApplication::processEvents();
    ExpectPicturesStandOut(view, "turned dark");
  }
}

// One icon per picture and colour, shared by every view: a rebuilt view adds none.
TEST(TransportIconsTheme, ViewsOnTheSameThemeShareTheirIcons) {
  auto keys = [](PlayerView& view) {
    std::vector<qint64> keys;
    for (const char* button : {"PlayPause", "Stop", "Mute"}) {
      keys.push_back(view.findChild<QToolButton*>(button)->icon().cacheKey());
    }
    return keys;
  };
  ScopedPalette dark(DarkPalette());
  PlayerView first, rebuilt;
  first.show();
  rebuilt.show();
  const std::vector<qint64> onDark = keys(first);
  EXPECT_EQ(keys(rebuilt), onDark);
  ScopedPalette light(LightPalette());
  QApplication::processEvents();
  PlayerView onLight;
  EXPECT_NE(keys(onLight), onDark) << "a picture of another colour is another icon";
  EXPECT_EQ(keys(first), keys(onLight)) << "the views shown before took the light pictures";
  EXPECT_EQ(keys(rebuilt), keys(onLight));
}

// The picture, which libmpv's window covers, is ringed in its frame when it has the focus.
TEST(PictureFocus, TheFocusedPictureIsRingedVisibly) {
  for (const QPalette& palette : {LightPalette(), DarkPalette()}) {
    ScopedPalette theme(palette);
    PlayerView view;
    view.resize(480, 360);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QWidget* surface = view.Surface();
    QWidget* frame = surface->parentWidget();
    view.findChild<QWidget*>("Stop")->setFocus();
    ASSERT_TRUE(WaitFor([&] { return !surface->hasFocus(); }));
    const QImage before = frame->grab().toImage();
    surface->setFocus();
    ASSERT_TRUE(WaitFor([&] { return surface->hasFocus(); }));
    QApplication::processEvents();
    const QImage after = frame->grab().toImage();
    const QRect inner = surface->geometry();
    int band = 0, visible = 0;
    for (int y = 0; y < frame->height(); ++y) {
      for (int x = 0; x < frame->width(); ++x) {
        if (inner.contains(x, y)) continue;
        ++band;
        if (Contrast(after.pixelColor(x, y), before.pixelColor(x, y)) >= 3.0) ++visible;
      }
    }
    ASSERT_GT(band, 0) << "no room for a ring around the picture";
    EXPECT_GE(visible, band * 9 / 10) << visible << " of " << band;
  }
}

// Under a Japanese locale every text of the bar is Japanese: none is left as the English.
TEST(TransportTranslations, EveryTextOfTheBarHasAJapaneseTranslation) {
  auto texts = [](PlayerView& view) {
    view.SetTimes(62, 120);
    std::vector<std::string> texts;
    for (const char* name :
         {"VideoSurface", "PlayPause", "Stop", "Position", "Times", "Mute", "Volume"}) {
      QWidget* widget = view.findChild<QWidget*>(name);
      texts.push_back(name + std::string(" name: ") + NameOf(widget));
      if (name != std::string("VideoSurface") && name != std::string("Times")) {
        texts.push_back(name + std::string(" tip: ") + widget->toolTip().toStdString());
      }
    }
    texts.push_back(
        "position value: " +
        Accessible(view.findChild<QWidget*>("Position"))->text(QAccessible::Value).toStdString());
    view.SetPaused(false);
    view.SetMuted(true);
    texts.push_back("pause: " + NameOf(view.findChild<QWidget*>("PlayPause")));
    texts.push_back("pause tip: " + view.findChild<QWidget*>("PlayPause")->toolTip().toStdString());
    texts.push_back("unmute tip: " + view.findChild<QWidget*>("Mute")->toolTip().toStdString());
    return texts;
  };
  std::vector<std::string> english, japanese;
  {
    ScopedTranslations language(English());
    PlayerView view;
    english = texts(view);
  }
  {
    ScopedTranslations language(Japanese());
    PlayerView view;
    japanese = texts(view);
  }
  ASSERT_EQ(english.size(), japanese.size());
  for (std::size_t i = 0; i < english.size(); ++i) {
    EXPECT_NE(japanese[i], english[i]) << "left in English: " << english[i];
  }
}

}  // namespace
