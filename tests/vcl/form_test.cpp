// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "../support/gui_test_support.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Sends synthetic keys to a focused button and checks what its form's OnKeyDown records, with key
// preview on, off, and with the key cleared by the handler; a last test closes a form through Qt.
// The fixture shows the form, activates it and focuses the first button before any key is sent.
struct Key {
  WORD key;
  TShiftState shift;
};

// A form with two buttons whose key presses it records.
struct KeyForm {
  KeyForm() {
    form.SetClientWidth(200);
    form.SetClientHeight(100);
    first->SetParent(&form);
    second->SetParent(&form);
    second->SetLeft(100);
    form.OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) {
      keys.push_back({key, shift});
      // The key is passed by reference, so setting it to 0 here is what withholds it from the
      // focused button.
      if (swallow) key = 0;
    };
    form.Show();
    QApplication::setActiveWindow(form.Widget());
    first->Widget()->setFocus();
  }
  // The form is declared before the buttons because their initialisers take its address, and
  // members are initialised in declaration order.
  TForm form{nullptr};
  TButton* first = new TButton(&form);
  TButton* second = new TButton(&form);
  std::vector<Key> keys;
  bool swallow = false;
};

}  // namespace

TEST(KeyPreview, TheFormSeesKeysPressedInItsControlsFirst) {
  KeyForm f;
  f.form.SetKeyPreview(true);
  QTest::keyClick(f.first->Widget(), Qt::Key_Escape);
  QTest::keyClick(f.first->Widget(), Qt::Key_Shift, Qt::ShiftModifier);
  QTest::keyClick(f.first->Widget(), Qt::Key_A, Qt::ControlModifier);
  // A click with modifiers presses the modifier keys first, as a keyboard does.
  ASSERT_EQ(f.keys.size(), 5u);
  EXPECT_EQ(f.keys[0].key, 0x1B);
  EXPECT_EQ(f.keys[1].key, 0x10);  // Shift alone counts as a key
  EXPECT_EQ(f.keys[2].key, 0x10);
  EXPECT_EQ(f.keys[3].key, 0x11);
  EXPECT_EQ(f.keys[4].key, 'A');
  EXPECT_EQ(f.keys[4].shift, ssCtrl);
}

TEST(KeyPreview, OffTheFocusedControlKeepsItsKeys) {
  KeyForm f;
  f.form.SetKeyPreview(false);
  QTest::keyClick(f.first->Widget(), Qt::Key_Escape);
  EXPECT_TRUE(f.keys.empty());
}

TEST(KeyPreview, AClearedKeyNeverReachesTheControl) {
  KeyForm f;
  f.form.SetKeyPreview(true);
  f.swallow = true;
  int clicks = 0;
  f.first->OnClick = [&](TObject*) { ++clicks; };
  ASSERT_EQ(QApplication::focusWidget(), f.first->Widget());
  QTest::keyClick(f.first->Widget(), Qt::Key_Space);  // would press the button
  // The form did see the key, so the missing click comes from clearing it; the same key with
  // swallow off then clicks once.
  EXPECT_EQ(f.keys.size(), 1u);
  EXPECT_EQ(clicks, 0);
  f.swallow = false;
  QTest::keyClick(f.first->Widget(), Qt::Key_Space);
  EXPECT_EQ(clicks, 1);
}

TEST(Form, CloseOfTheMainWindowKeepsItsWindowForTheTeardown) {
  TForm form(nullptr);
  form.Show();
  WId before = form.Widget()->winId();
  bool closed = form.Widget()->close();
  EXPECT_FALSE(closed);  // the form closes through its owner, not through Qt
  EXPECT_FALSE(form.Widget()->isVisible());
  // An unchanged window id shows that closing only hid the native window and did not destroy and
  // recreate it.
  EXPECT_EQ(form.Widget()->winId(), before);
}
