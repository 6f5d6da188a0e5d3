// SPDX-License-Identifier: GPL-3.0-or-later
// The class library's controls as assistive technology reads them through Qt: a label is text
// named by its caption, a label with a click is a link whose press action is that click (through
// the error boundary), a hint names a control in the user's language and its long part describes
// it, and a form is a window, or a dialog while it is shown modally. Captions stay as they are.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "../support/gui_test_support.h"
#include "../support/translations.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/winbase/sysutils.h"

namespace {

QAccessibleInterface* Accessible(TControl& control) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control.Widget());
  EXPECT_NE(accessible, nullptr) << control.Name();
  return accessible;
}

std::string NameOf(TControl& control) {
  return Accessible(control)->text(QAccessible::Name).toStdString();
}

std::string DescriptionOf(TControl& control) {
  return Accessible(control)->text(QAccessible::Description).toStdString();
}

bool Press(TControl& control) {
  QAccessibleActionInterface* actions = Accessible(control)->actionInterface();
  if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
    return false;
  }
  actions->doAction(QAccessibleActionInterface::pressAction());
  return true;
}

// A shown form with a text label and a link label on it.
class LabelsOnAForm : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.SetClientSize(300, 100);
    for (TLabel* label : {&text_, &link_}) label->SetParent(&form_);
    text_.SetCaption("System Information");
    link_.SetCaption("Open Folder This Program Installed");
    link_.SetTop(40);
    link_.OnClick = [this](TObject* sender) {
      EXPECT_EQ(sender, &link_);
      ++clicks_;
    };
    form_.Show();
  }
  void TearDown() override { form_.Hide(); }

  TForm form_{nullptr};
  TLabel text_{&form_};
  TLabel link_{&form_};
  int clicks_ = 0;
};

TEST_F(LabelsOnAForm, ALabelIsTextAndALabelWithAClickIsALink) {
  struct Case {
    TLabel* label;
    QAccessible::Role role;
    const char* name;
    bool pressable;
  };
  for (const Case& c :
       {Case{&text_, QAccessible::StaticText, "System Information", false},
        Case{&link_, QAccessible::Link, "Open Folder This Program Installed", true}}) {
    QAccessibleInterface* accessible = Accessible(*c.label);
    EXPECT_EQ(accessible->role(), c.role) << c.name;
    EXPECT_EQ(NameOf(*c.label), c.name);
    EXPECT_EQ(c.label->Caption(), c.name) << "the caption is left as it is";
    EXPECT_EQ(accessible->state().linked, c.pressable) << c.name;
    EXPECT_FALSE(accessible->state().focusable) << "links are reached by their action, not Tab";
    QAccessibleActionInterface* actions = accessible->actionInterface();
    const bool offersPress =
        actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(offersPress, c.pressable) << c.name;
  }
  text_.SetCaption("Process Information");
  EXPECT_EQ(NameOf(text_), "Process Information") << "the name follows the caption";
}

TEST_F(LabelsOnAForm, ALinksPressActionIsItsClick) {
  ASSERT_TRUE(Press(link_));
  EXPECT_TRUE(WaitFor([&] { return clicks_ == 1; }));
  EXPECT_FALSE(WaitFor([&] { return clicks_ > 1; }, std::chrono::milliseconds(200)));
  // Nothing presses a label that is not shown, as no mouse can click it.
  link_.Hide();
  Press(link_);
  EXPECT_FALSE(WaitFor([&] { return clicks_ > 1; }, std::chrono::milliseconds(300)));
}

// A handler that raises, pressed by assistive technology, is reported as a mouse click's is.
TEST_F(LabelsOnAForm, ALinksPressGoesThroughTheErrorBoundary) {
  ErrorBoxRecorder errors;
  link_.OnClick = [](TObject*) { throw Exception("The system cannot find the path specified."); };
  QTest::mouseClick(link_.Widget(), Qt::LeftButton);
  ASSERT_EQ(errors.Messages().size(), 1u);
  ASSERT_TRUE(Press(link_));
  ASSERT_TRUE(WaitFor([&] { return errors.Messages().size() == 2; }));
  EXPECT_EQ(errors.Messages()[1], errors.Messages()[0]);
}

TEST(Hints, AHintNamesAControlAndItsLongPartDescribesIt) {
  TForm form(nullptr);
  struct Case {
    const char* hint;
    const char* caption;
    const char* name;
    const char* description;
  };
  const Case cases[] = {
      {"", "OK", "OK", ""},  // no hint: Qt names a button by its text
      {"Choose file", "ファイル選択", "Choose file", ""},
      {"Back 30 seconds|Moves the position 30 seconds back", "7", "Back 30 seconds",
       "Moves the position 30 seconds back"},
  };
  for (const Case& c : cases) {
    TButton button(&form);
    button.SetParent(&form);
    button.SetCaption(c.caption);
    button.SetHint(c.hint);
    EXPECT_EQ(NameOf(button), c.name) << c.hint;
    EXPECT_EQ(DescriptionOf(button), c.description) << c.hint;
    EXPECT_EQ(button.Caption(), c.caption);
    EXPECT_TRUE(button.Widget()->toolTip().isEmpty()) << "hints are not shown: " << c.hint;
  }
  // A label keeps its caption as its name; its hint describes it.
  TLabel label(&form);
  label.SetParent(&form);
  label.SetCaption("(Kestrelbox developers)");
  label.SetHint("https://search.example/?q=Kestrelbox");
  EXPECT_EQ(NameOf(label), "(Kestrelbox developers)");
  EXPECT_EQ(DescriptionOf(label), "https://search.example/?q=Kestrelbox");
}

// The hint is looked up in the context of the form whose layout holds the control.
TEST(Hints, AHintIsReadInTheUsersLanguageForItsForm) {
  ScopedTranslations japanese(Japanese());
  struct Case {
    const char* form;
    const char* name;
  };
  for (const Case& c : {Case{"Form1", "ファイル選択"}, Case{"AnotherForm", "Choose file"}}) {
    TForm form(nullptr);
    form.SetName(c.form);
    TButton button(&form);
    button.SetParent(&form);
    button.SetCaption("ファイル選択");
    button.SetHint("Choose file");
    EXPECT_EQ(NameOf(button), c.name) << c.form;
  }
}

TEST(Forms, AFormIsAWindowNamedByItsCaptionAndADialogWhileModal) {
  TForm form(nullptr);
  form.SetCaption("Kestrelbox Ver.0.7.11.29 - InfoForm");
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(form.Widget());
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Window);
  EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(),
            "Kestrelbox Ver.0.7.11.29 - InfoForm");
  EXPECT_FALSE(accessible->state().modal);
  QAccessible::Role whileModal = QAccessible::NoRole;
  bool modalState = false;
  QTimer::singleShot(0, form.Widget(), [&] {
    whileModal = accessible->role();
    modalState = accessible->state().modal;
    form.Close();
  });
  CloseIfStillShown(form.Widget(), "the modal form");
  form.ShowModal();
  EXPECT_EQ(whileModal, QAccessible::Dialog);
  EXPECT_TRUE(modalState);
  EXPECT_EQ(accessible->role(), QAccessible::Window);
  Application->ShowTaskbarPresence(true);
}

}  // namespace
