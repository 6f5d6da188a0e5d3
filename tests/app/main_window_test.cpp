// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and its player host over the recording player: which calls the program makes,
// in which order, and what each failure leaves behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "../support/gui_test_support.h"
#include "app/Unit1.h"
#include "recording_player.h"
#include "tests/support/form_probe.h"

namespace {

using Log = std::vector<std::string>;
// The cast is needed because the literal is above the positive range of a 32-bit HRESULT: it
// becomes a negative number, which FAILED() takes for a failure.
constexpr HRESULT kFailed = HResult(0x80004005);

// One form per test, built over the recording player. The log and the script are static, so a test
// may change the script while a player lives and read the log after the form is gone.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { RecordingPlayers::Install(); }
  void TearDown() override {
    // The form goes first, so its player is destroyed while the count is still being watched; a
    // count above 0 means that a reference was left behind. The check is not fatal, so the real
    // control is put back even when it fails.
    form_.reset();
    EXPECT_EQ(RecordingPlayers::alive, 0);
    RecordingPlayers::Uninstall();
  }

  // Creates and shows the main window: the first build. The log starts empty after it.
  void Start() {
    // Constructing the form makes no player; showing it does. The log is therefore cleared only
    // after Show, or the first build's calls would stand in front of those a test compares.
    form_ = std::make_unique<TForm1>(nullptr);
    form_->Show();
    RecordingPlayers::log.clear();
  }
  // Plays a file in the current player and resets the log.
  void Address(const std::string& path) {
    // With the default script a non-empty address also makes a media item current, which seeks and
    // the saving of the position depend on.
    Player()->SetURL(WideString::FromAnsi(path));
    RecordingPlayers::log.clear();
  }
  // Changes the width and waits until the program's resize handler has seen it: a rebuild is due.
  void Resize(int width) {
    // The watch must exist before the width changes, or the resize could pass uncounted. Pass a
    // width that differs from the present one: without a change of size there is no resize to wait
    // for. The fatal check leaves only this helper, and the calling test runs on.
    ResizeWatch resizes(*form_);
    form_->SetClientWidth(width);
    ASSERT_TRUE(WaitFor([&] { return resizes.Count() > 0; }));
  }
  void EndGesture() { form_->Perform(WM_EXITSIZEMOVE); }
  // Whether a rebuild was due, told as the user sees it: the end of a gesture rebuilds, and the
  // caption counts one more.
  bool EndGestureRebuilds() {
    // Asking has an effect: a rebuild that was due is made and no longer due afterwards. A rebuild
    // that fails also gives false, because the caption then keeps its number.
    const std::string before = form_->Caption();
    EndGesture();
    return form_->Caption() != before;
  }
  // Null when the form holds no player, as after a failed creation. A successful rebuild puts
  // another object here, so don't keep the pointer across one.
  TWindowsMediaPlayer* Player() const { return PlayerOf(*form_); }
  const Log& Calls() const { return RecordingPlayers::log; }

  std::unique_ptr<TForm1> form_;
};

TEST_F(MainWindowTest, TheStoredLayoutIsComplete) {
  Start();
  EXPECT_EQ(form_->Panel1->Align(), alTop);
  EXPECT_EQ(form_->Panel1->Height(), 41);
  EXPECT_EQ(form_->Panel2->Align(), alClient);
  EXPECT_EQ(form_->Panel2->Color(), clBlack);  // the form's colour, through ParentColor
  EXPECT_EQ(form_->Button1->Caption(), "ファイル選択");
  EXPECT_EQ(form_->Button2->Caption(), "バージョン");
  EXPECT_EQ(form_->Button1->Font()->Name(), "ＭＳ ゴシック");
  EXPECT_EQ(form_->Button1->Font()->Charset(), SHIFTJIS_CHARSET);
  struct Seek {
    TButton* button;
    const char* caption;
    int tag;
    int left;
  };
  // The tags are the offsets in seconds that a click adds to the position: from 100, the tag -30
  // leads to 70. The captions are digits only as text; the symbol font draws them as signs, so
  // font and charset are checked with them.
  for (Seek s : {Seek{form_->Button3, "7", -30, 216}, Seek{form_->Button4, "3", -15, 240},
                 Seek{form_->Button5, "4", 15, 264}, Seek{form_->Button6, "8", 30, 288}}) {
    EXPECT_EQ(s.button->Caption(), s.caption);
    EXPECT_EQ(s.button->Tag(), s.tag);
    EXPECT_EQ(s.button->Left(), s.left);
    EXPECT_EQ(s.button->Font()->Name(), "Webdings");
    EXPECT_EQ(s.button->Font()->Charset(), SYMBOL_CHARSET);
  }
  EXPECT_EQ(form_->BorderIcons(), unsigned(biSystemMenu));
  EXPECT_EQ(form_->ClientWidth(), 502);
  EXPECT_EQ(form_->ClientHeight(), 376);
}

TEST_F(MainWindowTest, TheFirstBuildPutsAnEmptyAddressAndCountsOne) {
  form_ = std::make_unique<TForm1>(nullptr);
  EXPECT_EQ(form_->Caption(), "0");
  EXPECT_TRUE(Calls().empty());
  form_->Show();
  // The stretch value is logged as variant type and value: 11 is VT_BOOL and -1 is VARIANT_TRUE,
  // so a plain integer 1 would fail here. The empty address arrives as a null BSTR, which the log
  // writes as (null).
  EXPECT_EQ(Calls(), (Log{"create", "put stretchToFit = 11:-1", "put URL = (null)"}));
  EXPECT_EQ(form_->Caption(), "1");
  ASSERT_NE(Player(), nullptr);
  EXPECT_EQ(Player()->Parent(), form_->Panel2);
  EXPECT_EQ(Player()->Align(), alClient);
  EXPECT_TRUE(Player()->Visible());
  // Showing the form for the first time must leave no rebuild due.
  EXPECT_FALSE(EndGestureRebuilds());
}

TEST_F(MainWindowTest, ARebuildCarriesAddressVolumeAndPosition) {
  RecordingPlayers::script.position = 100;
  RecordingPlayers::script.volume = 37;
  Start();
  Address("Z:\\media\\clip.mkv");
  Resize(600);
  EndGesture();
  // Everything is read before the old player is destroyed, and the new one is created only after
  // that. The new player starts from the same script values, 100 and 37, so its state would prove
  // nothing: only the put calls in the log show that the values were carried over.
  EXPECT_EQ(Calls(),
            (Log{"get URL", "get settings", "get volume", "get currentMedia", "get controls",
                 "get currentPosition", "destroy", "create", "put stretchToFit = 11:-1",
                 "put URL = Z:\\media\\clip.mkv", "get settings", "put volume = 37", "get controls",
                 "put currentPosition = 100"}));
  EXPECT_EQ(form_->Caption(), "2");
  EXPECT_FALSE(EndGestureRebuilds());
}

TEST_F(MainWindowTest, WithoutAMediaItemThePositionIsNeitherReadNorPut) {
  // The address is still kept and put again, but get_currentMedia answers S_OK with a null object.
  // The rebuild must then pass over the controls and still restore the volume.
  RecordingPlayers::script.mediaWhenAddressed = false;
  RecordingPlayers::script.position = 12;
  Start();
  Address("Z:\\media\\clip.mkv");
  Resize(600);
  EndGesture();
  EXPECT_EQ(Calls(), (Log{"get URL", "get settings", "get volume", "get currentMedia", "destroy",
                          "create", "put stretchToFit = 11:-1", "put URL = Z:\\media\\clip.mkv",
                          "get settings", "put volume = 50"}));
}

TEST_F(MainWindowTest, OnlyAPositionAboveZeroAndAnyReadVolumeAreRestored) {
  struct Case {
    double position;
    LONG volume;
    bool positionPut;
  };
  // Position 0 is not put, while 0.5 is, so the test is for above zero and not for a whole second.
  // Volume 0 must be put like any other: a check that takes 0 for "nothing read" would leave the
  // new player at its own volume.
  for (Case c : {Case{0, 0, false}, Case{0.5, 0, true}, Case{7, 100, true}}) {
    // Clears the script and the log of the case before; SetUp did so only for the first one.
    RecordingPlayers::Install();
    RecordingPlayers::script.position = c.position;
    RecordingPlayers::script.volume = c.volume;
    Start();
    Address("Z:\\media\\clip.mkv");
    Resize(600);
    EndGesture();
    const Log& log = Calls();
    auto has = [&](const std::string& call) {
      return std::find(log.begin(), log.end(), call) != log.end();
    };
    EXPECT_TRUE(has("put volume = " + std::to_string(c.volume))) << c.position;
    char put[64];
    // The format must match the one the recording player logs with, so that 0.5 is looked for as
    // "put currentPosition = 0.5".
    std::snprintf(put, sizeof put, "put currentPosition = %g", c.position);
    EXPECT_EQ(has(put), c.positionPut) << c.position;
    form_.reset();
  }
}

TEST_F(MainWindowTest, SeekButtonsMoveByTheirOffsets) {
  struct Case {
    double from;
    // A pointer to member, because the table is filled before any form exists; it is applied to
    // the new form of each case.
    TButton* TForm1::*button;
    const char* put;
  };
  // The last case shows that the program does not stop at zero: 10 with the offset -30 is put as
  // -20, and the range is left to the player.
  const Case cases[] = {{100, &TForm1::Button3, "put currentPosition = 70"},
                        {100, &TForm1::Button4, "put currentPosition = 85"},
                        {100, &TForm1::Button5, "put currentPosition = 115"},
                        {100, &TForm1::Button6, "put currentPosition = 130"},
                        {10, &TForm1::Button3, "put currentPosition = -20"}};
  for (const Case& c : cases) {
    RecordingPlayers::Install();
    RecordingPlayers::script.position = c.from;
    Start();
    Address("Z:\\media\\clip.mkv");
    ((*form_).*c.button)->Click();
    // A seek asks for the media item first, then fetches the controls twice, once to read the
    // position and once to put it.
    EXPECT_EQ(Calls(), (Log{"get currentMedia", "get controls", "get currentPosition",
                            "get controls", c.put}));
    form_.reset();
  }
}

TEST_F(MainWindowTest, SeekPressesAddUp) {
  RecordingPlayers::script.position = 5;
  Start();
  Address("Z:\\media\\clip.mkv");
  // Two presses with the mouse, as the user makes them: each is one seek.
  QTest::mouseClick(form_->Button6->Widget(), Qt::LeftButton);
  QTest::mouseClick(form_->Button6->Widget(), Qt::LeftButton);
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "get currentPosition"), 2);
  // The second press reads what the first one put: 5 + 30 = 35, then 35 + 30 = 65. A seek from a
  // remembered starting position would end at 35.
  EXPECT_EQ(Calls().back(), "put currentPosition = 65");
}

TEST_F(MainWindowTest, ASeekWithoutAMediaItemMakesNoPositionCall) {
  Start();
  // No address was given after Start, so no media item is current and the seek ends at that first
  // question.
  form_->Button5->Click();
  EXPECT_EQ(Calls(), Log{"get currentMedia"});
}

TEST_F(MainWindowTest, APlayerWithoutTheStretchInterfaceIsBuiltWithoutIt) {
  ErrorBoxRecorder box;
  RecordingPlayers::script.offersPlayer4 = false;
  Start();
  form_.reset();
  // Start clears the log once the form is shown, so the form is made by hand here to keep the
  // calls of its first build.
  form_ = std::make_unique<TForm1>(nullptr);
  RecordingPlayers::log.clear();
  form_->Show();
  // Only the stretch call is missing; the address is still put, and the refused interface is not
  // reported as an error.
  EXPECT_EQ(Calls(), (Log{"create", "put URL = (null)"}));
  EXPECT_TRUE(box.Messages().empty());
  EXPECT_EQ(form_->Caption(), "1");
}

TEST_F(MainWindowTest, ManySizeChangesInOneGestureGiveOneRebuild) {
  Start();
  {
    ResizeWatch resizes(*form_);
    // Nine widths, 510 to 590. What is due is one rebuild, however many resize events come of
    // them.
    for (int width = 510; width < 600; width += 10) form_->SetClientWidth(width);
    ASSERT_TRUE(WaitFor([&] { return resizes.Count() > 0; }));
  }
  EndGesture();
  EXPECT_EQ(form_->Caption(), "2");
  EndGesture();  // a move that follows: nothing changed in size
  EXPECT_EQ(form_->Caption(), "2");
}

TEST_F(MainWindowTest, AMoveWithoutASizeChangeRebuildsNothing) {
  Start();
  form_->Widget()->move(300, 200);
  EndGesture();
  EXPECT_EQ(form_->Caption(), "1");
  EXPECT_TRUE(Calls().empty());
}

TEST_F(MainWindowTest, ASystemResizeThenAPureMoveRebuilds) {
  Start();
  Resize(640);  // no gesture ends: the flag waits
  EXPECT_EQ(form_->Caption(), "1");
  form_->Widget()->move(250, 150);
  EndGesture();
  EXPECT_EQ(form_->Caption(), "2");
}

// Each rebuild shows the caption's number plus one. The number is read as the system's
// string-to-integer routine with a default of 0 reads it: an optional sign and decimal digits,
// leading blanks allowed, nothing after them, within 32 bits; anything else counts as 0.
TEST_F(MainWindowTest, TheCaptionCountsOnFromTheNumberItShows) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"12", "13"},
      {"12x", "1"},
      {"", "1"},
      {"x12", "1"},
      {"12 ", "1"},
      {" 12", "13"},
      {"-3", "-2"},
      {"+5", "6"},
      {"-2147483648", "-2147483647"},
      {"2147483648", "1"},
      {"99999999999999999999", "1"},
  };
  Start();
  // The width grows by 10 for each case, from 502 to 512, 522 and so on; the same width twice
  // would make no rebuild due and the caption would stay as set.
  int width = form_->ClientWidth();
  for (const Case& c : cases) {
    form_->SetCaption(c.before);
    Resize(width += 10);
    EndGesture();
    EXPECT_EQ(form_->Caption(), c.after) << "from \"" << c.before << "\"";
  }
}

TEST_F(MainWindowTest, TheDefaultHandlingFollowsTheRebuild) {
  Start();
  std::vector<std::string> order;
  form_->OnDefaultHandler = [&](const TMessage& m) {
    // The caption is recorded at the moment the default handling runs. It already reads 2, so the
    // rebuild was complete by then.
    if (m.Msg == WM_EXITSIZEMOVE) order.push_back("default after caption " + form_->Caption());
  };
  Resize(600);
  EndGesture();
  EXPECT_EQ(order, std::vector<std::string>{"default after caption 2"});
}

TEST_F(MainWindowTest, AFailureWhileSavingLeavesTheOldPlayerAndRetriesAtTheNextGesture) {
  ErrorBoxRecorder box;
  Start();
  Address("Z:\\media\\clip.mkv");
  TWindowsMediaPlayer* old = Player();
  int defaults = 0;
  form_->OnDefaultHandler = [&](const TMessage&) { ++defaults; };
  // Set after Start, so the first build is not touched. The volume is read before the old player
  // is given up, which is why a failure here costs nothing.
  RecordingPlayers::script.failures["get volume"] = kFailed;
  Resize(600);
  EndGesture();
  ASSERT_EQ(box.Messages(),
            std::vector<std::string>{"get volume failed\n\nError code: 0x80004005"});
  EXPECT_EQ(Player(), old);
  EXPECT_TRUE(old->Visible());
  EXPECT_EQ(form_->Caption(), "1");
  EXPECT_EQ(defaults, 0);  // the raised rebuild skipped the default handling

  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "destroy"), 0);

  // The rebuild is still due: the next gesture's end makes it, though that gesture only moved.
  RecordingPlayers::script.failures.clear();
  form_->Widget()->move(260, 120);  // a pure move
  EXPECT_TRUE(EndGestureRebuilds());
  EXPECT_EQ(form_->Caption(), "2");
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "destroy"), 1);
  EXPECT_EQ(defaults, 1);
}

TEST_F(MainWindowTest, AFailedCreationLeavesNoPlayerAndABlackPanel) {
  ErrorBoxRecorder box;
  Start();
  Address("Z:\\media\\clip.mkv");
  // By the time the creation fails the old player has been destroyed, so unlike a failure while
  // saving this one leaves the form without a player.
  RecordingPlayers::script.createResult = REGDB_E_CLASSNOTREG;
  Resize(600);
  EndGesture();
  ASSERT_EQ(box.Messages(),
            std::vector<std::string>{"Class not registered\n\nError code: 0x80040154"});
  EXPECT_EQ(Player(), nullptr);
  EXPECT_EQ(form_->Panel2->Color(), clBlack);
  EXPECT_EQ(form_->Caption(), "1");
  // The buttons ask nothing of a player that is not there.
  RecordingPlayers::log.clear();
  form_->Button6->Click();
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(box.Messages().size(), 1u);

  // The rebuild is still due: the next gesture's end makes it.
  RecordingPlayers::script.createResult = S_OK;
  EXPECT_TRUE(EndGestureRebuilds());
  EXPECT_NE(Player(), nullptr);
  EXPECT_EQ(form_->Caption(), "2");
}

TEST_F(MainWindowTest, AFailureAfterTheNewPlayerExistsKeepsIt) {
  ErrorBoxRecorder box;
  Start();
  Address("Z:\\media\\clip.mkv");
  // The key is the call's name without its value; it matches the logged "put volume = 50".
  RecordingPlayers::script.failures["put volume"] = kFailed;
  Resize(600);
  EndGesture();
  ASSERT_EQ(box.Messages().size(), 1u);
  EXPECT_NE(Player(), nullptr);
  EXPECT_EQ(RecordingPlayers::alive, 1);  // the new one; the old one is gone
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "create"), 1);
  // The caption counts only a rebuild that went through to its end, so it stays at 1 although a
  // new player is in place.
  EXPECT_EQ(form_->Caption(), "1");
  EXPECT_EQ(Calls().back(), "put volume = 50");
  // The rebuild is still due: the next gesture's end makes it.
  RecordingPlayers::script.failures.clear();
  EXPECT_TRUE(EndGestureRebuilds());
  EXPECT_EQ(form_->Caption(), "2");
}

TEST_F(MainWindowTest, AFailedSeekLeavesThePosition) {
  ErrorBoxRecorder box;
  RecordingPlayers::script.position = 40;
  Start();
  Address("Z:\\media\\clip.mkv");
  RecordingPlayers::script.failures["get currentPosition"] = kFailed;
  form_->Button3->Click();
  EXPECT_EQ(box.Messages().size(), 1u);
  // The failed read ends the seek: the controls are not fetched a second time and no position is
  // put.
  EXPECT_EQ(Calls(), (Log{"get currentMedia", "get controls", "get currentPosition"}));
}

TEST_F(MainWindowTest, AGetterThatSucceedsWithoutItsObjectGoesToTheErrorBox) {
  struct Case {
    const char* getter;
    bool rebuild;  // else a seek
    Log calls;
  };
  // Each list ends at the getter that gives no object. None holds "destroy", so a rebuild stopped
  // there has not yet touched the old player.
  const Case cases[] = {
      {"get settings", true, {"get URL", "get settings"}},
      {"get controls",
       true,
       {"get URL", "get settings", "get volume", "get currentMedia", "get controls"}},
      {"get controls", false, {"get currentMedia", "get controls"}},
  };
  for (const Case& c : cases) {
    ErrorBoxRecorder box;
    RecordingPlayers::Install();
    Start();
    Address("Z:\\media\\clip.mkv");
    TWindowsMediaPlayer* old = Player();
    RecordingPlayers::script.nullResults = {c.getter};
    if (c.rebuild) {
      Resize(600);
      EndGesture();
    } else {
      form_->Button6->Click();
    }
    EXPECT_EQ(box.Messages(),
              std::vector<std::string>{"Access violation. Read of address 0000000000000000"})
        << c.getter;
    EXPECT_EQ(Calls(), c.calls) << c.getter;  // nothing called after the empty result
    EXPECT_EQ(Player(), old);
    EXPECT_EQ(form_->Caption(), "1");
    // A failed rebuild stays due; a failed seek leaves none.
    RecordingPlayers::script.nullResults.clear();
    EXPECT_EQ(EndGestureRebuilds(), c.rebuild) << c.getter;
    form_.reset();
  }
}

TEST_F(MainWindowTest, TheFileButtonGivesTheChosenFileToThePlayer) {
  TempDir dir;
  std::ofstream(dir.File("clip.mkv")) << "x";
  Start();
  // The answer is arranged before the click that opens the dialog.
  AnswerOpenDialog(dir.File("clip.mkv"));
  form_->Button1->Click();
  // The player is given a Windows path: the root becomes drive Z: and the slashes are turned, so
  // /tmp/a/clip.mkv is expected as Z:\tmp\a\clip.mkv.
  std::string expected = "put URL = Z:" + dir.File("clip.mkv");
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(Calls(), Log{expected});
  EXPECT_EQ(form_->Caption(), "1");  // no rebuild

  RecordingPlayers::log.clear();
  AnswerOpenDialog("");
  form_->Button1->Click();
  EXPECT_TRUE(Calls().empty());
}

TEST_F(MainWindowTest, ClosingDestroysThePlayer) {
  Start();
  form_.reset();
  // The log is static and can still be read after the form is gone. Closing makes no other call,
  // so nothing is saved on the way out.
  EXPECT_EQ(RecordingPlayers::log, Log{"destroy"});
}

}  // namespace
