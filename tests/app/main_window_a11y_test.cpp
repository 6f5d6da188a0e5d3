// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as assistive technology and the desktop's theme meet it, over the recording
// player: every button named in the user's language (the seek buttons by their offsets), the
// captions as they were, the button bar in the theme's colours, and the focus ring standing out
// on a light and on a dark theme.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../support/gui_test_support.h"
#include "../support/theme.h"
#include "../support/translations.h"
#include "app/Unit1.h"
#include "recording_player.h"

namespace {

class MainWindowA11yTest : public ::testing::Test {
 protected:
  void SetUp() override { RecordingPlayers::Install(); }
  void TearDown() override {
    form_.reset();
    RecordingPlayers::Uninstall();
  }
  void Start() {
    form_ = std::make_unique<TForm1>(nullptr);
    form_->Show();
  }
  std::vector<TButton*> Buttons() const {
    return {form_->Button1, form_->Button2, form_->Button3,
            form_->Button4, form_->Button5, form_->Button6};
  }
  std::vector<TButton*> SeekButtons() const {
    return {form_->Button3, form_->Button4, form_->Button5, form_->Button6};
  }
  static QAccessibleInterface* Accessible(TControl* control) {
    return QAccessible::queryAccessibleInterface(control->Widget());
  }
  static QString NameOf(TControl* control) { return Accessible(control)->text(QAccessible::Name); }
  // What the button shows: its caption, or the symbols that stand in for Webdings.
  static QString Shown(TButton* button) {
    return static_cast<QPushButton*>(button->Widget())->text();
  }

  std::unique_ptr<TForm1> form_;
};

TEST_F(MainWindowA11yTest, ButtonsAreNamedInEnglishAndTheSeekButtonsByTheirOffsets) {
  ScopedTranslations english(English());
  Start();
  struct Case {
    TButton* button;
    std::string name;
  };
  std::vector<Case> cases = {{form_->Button1, "Choose file"}, {form_->Button2, "Version"}};
  for (TButton* seek : SeekButtons()) {
    const int offset = seek->Tag();
    cases.push_back({seek, std::string(offset < 0 ? "Back " : "Forward ") +
                               std::to_string(std::abs(offset)) + " seconds"});
  }
  for (const Case& c : cases) {
    ASSERT_NE(Accessible(c.button), nullptr) << c.button->Name();
    EXPECT_EQ(Accessible(c.button)->role(), QAccessible::Button) << c.button->Name();
    EXPECT_EQ(NameOf(c.button).toStdString(), c.name) << c.button->Name();
  }
}

// Under a Japanese locale the two text buttons are named by their own captions, and the seek
// buttons in Japanese, each with its number of seconds.
TEST_F(MainWindowA11yTest, UnderAJapaneseLocaleTheNamesAreJapanese) {
  ScopedTranslations japanese(Japanese());
  Start();
  for (TButton* button : {form_->Button1, form_->Button2}) {
    EXPECT_EQ(NameOf(button).toStdString(), button->Caption()) << button->Name();
  }
  for (TButton* seek : SeekButtons()) {
    const QString name = NameOf(seek);
    EXPECT_TRUE(name.contains(QString::number(std::abs(seek->Tag())))) << name.toStdString();
    EXPECT_TRUE(name.contains(QStringLiteral("秒"))) << name.toStdString();
    EXPECT_FALSE(name.contains(QStringLiteral("seconds"))) << name.toStdString();
  }
}

TEST_F(MainWindowA11yTest, TheCaptionsAreThoseOfTheLayout) {
  ScopedTranslations japanese(Japanese());  // a translation changes no caption
  Start();
  struct Case {
    TButton* button;
    const char* caption;
  };
  for (const Case& c : {Case{form_->Button1, "ファイル選択"}, Case{form_->Button2, "バージョン"},
                        Case{form_->Button3, "7"}, Case{form_->Button4, "3"},
                        Case{form_->Button5, "4"}, Case{form_->Button6, "8"}}) {
    EXPECT_EQ(c.button->Caption(), c.caption) << c.button->Name();
    EXPECT_TRUE(c.button->Widget()->toolTip().isEmpty()) << c.button->Name();
  }
  EXPECT_EQ(Shown(form_->Button1).toStdString(), "ファイル選択");
  EXPECT_EQ(Shown(form_->Button2).toStdString(), "バージョン");
  EXPECT_EQ(form_->Caption(), "1");
}

// On a light theme the bar is light and every button's text or symbol darker; on a dark theme
// the bar is dark and every text and symbol lighter; either way they stand out by 3:1.
TEST_F(MainWindowA11yTest, TheButtonBarTakesTheThemesColours) {
  struct Case {
    const char* theme;
    QPalette palette;
    bool darkBar;
  };
  for (const Case& c : {Case{"light", LightPalette(), false}, Case{"dark", DarkPalette(), true}}) {
    SCOPED_TRACE(c.theme);
    ScopedPalette theme(c.palette);
    Start();
    const QColor face = c.palette.color(QPalette::Button);
    const QImage bar = form_->Panel1->Widget()->grab().toImage();
    EXPECT_EQ(bar.pixelColor(bar.width() - 20, bar.height() / 2), face) << "the bar's own colour";
    for (TButton* button : Buttons()) {
      const QImage shown = button->Widget()->grab().toImage();
      QColor strongest = face;
      for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
          const QColor pixel = shown.pixelColor(x, y);
          if (Contrast(pixel, face) > Contrast(strongest, face)) strongest = pixel;
        }
      }
      EXPECT_GE(Contrast(strongest, face), 3.0) << button->Name();
      const bool lighter = RelativeLuminance(strongest) > RelativeLuminance(face);
      EXPECT_EQ(lighter, c.darkBar) << button->Name() << ": the text is not in the theme's colour";
    }
    form_.reset();
  }
}

// The pixels just around a button change by 3:1 at least when it takes the focus.
TEST_F(MainWindowA11yTest, TheFocusedButtonIsRingedVisiblyOnEveryTheme) {
  for (const QPalette& palette : {LightPalette(), DarkPalette()}) {
    ScopedPalette theme(palette);
    Start();
    QWidget* window = form_->Widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (TButton* button : Buttons()) {
      // Another button far enough away has the focus first.
      TButton* other = button == form_->Button1 ? form_->Button6 : form_->Button1;
      other->Widget()->setFocus();
      ASSERT_TRUE(WaitFor([&] { return other->Widget()->hasFocus(); })) << button->Name();
      QWidget* bar = form_->Panel1->Widget();
      const QImage before = bar->grab().toImage();
      button->Widget()->setFocus();
      ASSERT_TRUE(WaitFor([&] { return button->Widget()->hasFocus(); })) << button->Name();
      QApplication::processEvents();
      const QImage after = bar->grab().toImage();
      const QRect inner = button->Widget()->geometry();
      const QRect outer = inner.adjusted(-2, -2, 2, 2).intersected(bar->rect());
      int band = 0, visible = 0;
      for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
          if (inner.contains(x, y)) continue;
          ++band;
          if (Contrast(after.pixelColor(x, y), before.pixelColor(x, y)) >= 3.0) ++visible;
        }
      }
      ASSERT_GT(band, 0) << button->Name();
      // The seek buttons touch their neighbours: a pixel row may be shared with the neighbour's
      // own edge, which the ring covers too.
      EXPECT_GE(visible, band * 9 / 10) << button->Name() << ": " << visible << " of " << band;
    }
    form_.reset();
  }
}

}  // namespace
