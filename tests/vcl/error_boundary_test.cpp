// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "../support/gui_test_support.h"
#include "platform/com/olecheck.h"
#include "platform/vcl/ErrorBoundary.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// Checks that an exception thrown in a click handler or a guarded call ends as one recorded error
// message and the caller carries on, and that window messages pass from bound handlers to the
// default handling. The failing button is clicked on both sides of a working one, so two messages
// and one counted click show that neither failure stopped what followed.
TEST(ErrorBoundary, AThrowingHandlerIsShownAndTheProgramGoesOn) {
  ErrorBoxRecorder box;
  TForm form(nullptr);
  auto* first = new TButton(&form);
  auto* second = new TButton(&form);
  int secondClicks = 0;
  first->OnClick = [](TObject*) { throw Exception("The file could not be opened."); };
  second->OnClick = [&](TObject*) { ++secondClicks; };
  first->Click();
  second->Click();
  first->Click();
  ASSERT_EQ(box.Messages().size(), 2u);
  EXPECT_EQ(box.Messages()[0], "The file could not be opened.");
  EXPECT_EQ(secondClicks, 1);
}

TEST(ErrorBoundary, AFailedComCallShowsCodeAndDescription) {
  ErrorBoxRecorder box;
  EXPECT_FALSE(CallGuarded([] { OleCheck(REGDB_E_CLASSNOTREG); }));
  ASSERT_EQ(box.Messages().size(), 1u);
  EXPECT_EQ(box.Messages()[0], "Class not registered\n\nError code: 0x80040154");
  EXPECT_TRUE(CallGuarded([] {}));
  // An int carries no message text, so the generic one is expected; the successful call before it
  // returns true.
  EXPECT_FALSE(CallGuarded([] { throw 42; }));
  EXPECT_EQ(box.Messages().back(), "Unknown exception");
}

TEST(Messages, BoundHandlersRunAndOthersReachTheDefaultHandling) {
  class TMessageForm : public TForm {
   public:
    TMessageForm() : TForm(nullptr) {
      BindMessage(WM_EXITSIZEMOVE, [this](TMessage& m) {
        handled.push_back(m.Msg);
        // Inherited passes the message on to OnDefaultHandler; without it, defaults would hold
        // only WM_ERASEBKGND, which has no bound handler.
        Inherited(m);
      });
    }
    std::vector<UINT> handled;
  } form;
  std::vector<UINT> defaults;
  form.OnDefaultHandler = [&](const TMessage& m) { defaults.push_back(m.Msg); };
  form.Perform(WM_EXITSIZEMOVE);
  form.Perform(WM_ERASEBKGND);
  EXPECT_EQ(form.handled, std::vector<UINT>{WM_EXITSIZEMOVE});
  EXPECT_EQ(defaults, (std::vector<UINT>{WM_EXITSIZEMOVE, WM_ERASEBKGND}));
}
