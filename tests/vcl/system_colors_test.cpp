// SPDX-License-Identifier: GPL-3.0-or-later
// The class library's colours on the desktop's theme: a system colour is the desktop palette's
// colour for its role, resolved as a control paints, so a change of theme at run time repaints
// in the new colours; a fixed colour stays what it is on every theme.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <memory>

#include "../support/gui_test_support.h"
#include "../support/theme.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

namespace {

QColor Resolved(TColor color) {
  return QColor::fromRgb(ColorToRgb(color));
}

// A palette in which every group and role has a colour of its own, so a colour names its role.
QPalette DistinctPalette() {
  QPalette palette;
  for (int group = 0; group < 3; ++group) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      if (role == QPalette::NoRole) continue;
      palette.setColor(static_cast<QPalette::ColorGroup>(group),
                       static_cast<QPalette::ColorRole>(role),
                       QColor(20 + 80 * group, 5 + 11 * role, 0x33));
    }
  }
  return palette;
}

// Counts the paint events a widget receives.
class PaintCount : public QObject {
 public:
  explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

QColor CentreOf(QWidget* widget) {
  return widget->grab().toImage().pixelColor(widget->width() / 2, widget->height() / 2);
}

TEST(SystemColors, EachIsTheDesktopPalettesColourForItsRole) {
  const QPalette palette = DistinctPalette();
  ScopedPalette theme(palette);
  struct Case {
    const char* name;
    TColor color;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
  };
  const Case cases[] = {
      {"clBtnFace", clBtnFace, QPalette::Active, QPalette::Button},
      {"clBtnText", clBtnText, QPalette::Active, QPalette::ButtonText},
      {"clWindow", clWindow, QPalette::Active, QPalette::Base},
      {"clWindowText", clWindowText, QPalette::Active, QPalette::WindowText},
      {"clHighlight", clHighlight, QPalette::Active, QPalette::Highlight},
      {"clHighlightText", clHighlightText, QPalette::Active, QPalette::HighlightedText},
      {"clGrayText", clGrayText, QPalette::Disabled, QPalette::WindowText},
      {"clBtnShadow", clBtnShadow, QPalette::Active, QPalette::Dark},
      {"clBtnHighlight", clBtnHighlight, QPalette::Active, QPalette::Light},
      {"cl3DDkShadow", cl3DDkShadow, QPalette::Active, QPalette::Shadow},
      {"clInfoBk", clInfoBk, QPalette::Active, QPalette::ToolTipBase},
      {"clInfoText", clInfoText, QPalette::Active, QPalette::ToolTipText},
      {"clMenu", clMenu, QPalette::Active, QPalette::Window},
      {"clMenuText", clMenuText, QPalette::Active, QPalette::WindowText},
      {"clHotLight", clHotLight, QPalette::Active, QPalette::Link},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Resolved(c.color), palette.color(c.group, c.role)) << c.name;
  }
}

TEST(SystemColors, FixedColoursStayTheSameOnADarkTheme) {
  ScopedPalette theme(DarkPalette());
  struct Case {
    const char* name;
    TColor color;
    QColor rgb;
  };
  const Case cases[] = {
      {"clBlack", clBlack, QColor(0, 0, 0)},     {"clWhite", clWhite, QColor(255, 255, 255)},
      {"clTeal", clTeal, QColor(0, 128, 128)},   {"clNavy", clNavy, QColor(0, 0, 128)},
      {"clMaroon", clMaroon, QColor(128, 0, 0)}, {"clGreen", clGreen, QColor(0, 128, 0)},
      {"clGray", clGray, QColor(128, 128, 128)}, {"clRed", clRed, QColor(255, 0, 0)},
      {"clBlue", clBlue, QColor(0, 0, 255)},     {"clSilver", clSilver, QColor(192, 192, 192)},
  };
  for (const Case& c : cases) EXPECT_EQ(Resolved(c.color), c.rgb) << c.name;
}

// A panel in the button face paints the desktop's button colour, and again after the theme
// changes under it; a white panel stays white through both.
TEST(SystemColors, PanelsPaintTheThemeOfTheMomentAndRepaintWhenItChanges) {
  TForm form(nullptr);
  form.SetClientSize(200, 100);
  TPanel face(&form), white(&form);
  for (TPanel* panel : {&face, &white}) {
    panel->SetParent(&form);
    panel->SetBevelOuter(bvNone);
    panel->SetBounds(panel == &face ? 0 : 100, 0, 100, 100);
  }
  face.SetColor(clBtnFace);
  white.SetColor(clWhite);
  form.Show();
  PaintCount paints(face.Widget());

  for (const QPalette& palette : {LightPalette(), DarkPalette(), LightPalette()}) {
    const int before = paints.count;
    ScopedPalette theme(palette);
    EXPECT_TRUE(WaitFor([&] { return paints.count > before; })) << "no repaint for the new theme";
    EXPECT_EQ(CentreOf(face.Widget()), palette.color(QPalette::Button));
    EXPECT_EQ(CentreOf(white.Widget()), QColor(Qt::white));
  }
  form.Hide();
}

}  // namespace
