// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QPushButton>

#include "platform/vcl/StdCtrls.h"

// Without a Webdings font, a button in that font shows the symbols Webdings would draw.
TEST(Button, WebdingsCaptionsFallBackToSymbols) {
  if (QFontDatabase::families().contains("Webdings")) GTEST_SKIP() << "Webdings is installed";
  struct Case {
    const char* caption;
    QStringList accepted;  // the symbol, or its plain stand-in where the font lacks it
  };
  const Case cases[] = {
      {"3", {QStringLiteral("\u25C0")}},
      {"4", {QStringLiteral("\u25B6")}},
      {"7", {QStringLiteral("\u23EE"), QStringLiteral("\u25C0\u25C0")}},
      {"8", {QStringLiteral("\u23ED"), QStringLiteral("\u25B6\u25B6")}},
      {"<", {QStringLiteral("\u23F9"), QStringLiteral("\u25A0")}},
      {"x4", {QStringLiteral("x\u25B6")}},  // characters without a symbol stay as they are
  };
  for (const Case& c : cases) {
    TButton button(nullptr);
    button.Font()->SetName("Webdings");
    button.SetCaption(c.caption);
    auto* widget = static_cast<QPushButton*>(button.Widget());
    EXPECT_TRUE(c.accepted.contains(widget->text()))
        << c.caption << " shows " << widget->text().toStdString();
  }
  TButton plain(nullptr);
  plain.Font()->SetName("Arial");
  plain.SetCaption("7");
  EXPECT_EQ(static_cast<QPushButton*>(plain.Widget())->text(), "7");
}
