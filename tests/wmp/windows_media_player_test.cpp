// SPDX-License-Identifier: GPL-3.0-or-later
// The host component over the real control: creation, hosting, the address property and the
// click event.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "../support/gui_test_support.h"
#include "platform/com/object.h"
#include "platform/com/olecheck.h"
#include "platform/vcl/Forms.h"
#include "platform/wmp/WindowsMediaPlayer.h"

namespace {

// Faulty controls: one whose creation succeeds without an object, one whose connection point
// container finds the event interface but hands out nothing.
HRESULT CreateNothing(REFIID, void** object) {
  *object = nullptr;
  // The S_OK beside a null object is the point: a caller that checks only the HRESULT would go on
  // to use the null pointer.
  return S_OK;
}
class NoEventPoint final : public ComObject<IConnectionPointContainer> {
 public:
  HRESULT FindConnectionPoint(REFIID, IConnectionPoint** point) override {
    *point = nullptr;
    return S_OK;
  }
};
HRESULT CreateNoEventPoint(REFIID riid, void** object) {
  // Attach adopts the new object's reference without adding one. When control goes out of scope
  // that reference is released, so the one QueryInterface handed out is all that keeps the object
  // alive.
  auto control = ComPtr<IConnectionPointContainer>::Attach(new NoEventPoint);
  return control->QueryInterface(riid, object);
}

// Gives each test a 400 by 300 form filled by a panel. The form owns the panel and the players
// created on it, so panel_ is a plain pointer and is valid only as long as form_ lives.
class WindowsMediaPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterMediaPlayerControl();
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetClientWidth(400);
    form_->SetClientHeight(300);
    panel_ = new TPanel(form_.get());
    panel_->SetAlign(alClient);
    panel_->SetParent(form_.get());
  }
  // Some tests replace the registered creator, which outlives the fixture object. Registering
  // again here, which runs after a failed assertion too, keeps the replacement from reaching later
  // tests.
  void TearDown() override { RegisterMediaPlayerControl(); }

  std::unique_ptr<TForm> form_;
  TPanel* panel_ = nullptr;
};

TEST_F(WindowsMediaPlayerTest, AFailedCreationRaisesAndLeavesNoComponent) {
  CoRegisterClassCreator(CLSID_WindowsMediaPlayer, nullptr);
  // The panel already counts as a component of the form, so the check compares with this number
  // and not with zero.
  int before = form_->ComponentCount();
  try {
    new TWindowsMediaPlayer(form_.get());
    // FAIL returns from the test, so the count below is compared only after the expected exception
    // was caught.
    FAIL() << "no exception";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(e.Message(), "Class not registered");
  }
  EXPECT_EQ(form_->ComponentCount(), before);
}

TEST_F(WindowsMediaPlayerTest, AFaultyControlRaisesOrIsBuiltWithoutWhatItLacks) {
  // Here creation reports success, so the failure surfaces as an access violation at address zero
  // and not as an EOleException with an error code.
  CoRegisterClassCreator(CLSID_WindowsMediaPlayer, &CreateNothing);
  int before = form_->ComponentCount();
  try {
    new TWindowsMediaPlayer(form_.get());
    FAIL() << "no exception";
  } catch (const EAccessViolation& e) {
    EXPECT_EQ(e.Message(), "Access violation. Read of address 0000000000000000");
  }
  EXPECT_EQ(form_->ComponentCount(), before);

  CoRegisterClassCreator(CLSID_WindowsMediaPlayer, &CreateNoEventPoint);
  // Taken before the player exists, so that equality after the delete shows that the player
  // released the control it held.
  long objects = LiveComObjects();
  auto* player = new TWindowsMediaPlayer(form_.get());
  player->SetParent(panel_);
  EXPECT_FALSE(player->DefaultInterface());
  EXPECT_THROW(player->URL(), EIntfCastError);
  delete player;
  EXPECT_EQ(LiveComObjects(), objects);
}

TEST_F(WindowsMediaPlayerTest, TakenOffItsParentTheControlKeepsWorking) {
  auto* player = new TWindowsMediaPlayer(form_.get());
  player->SetAlign(alClient);
  player->SetParent(panel_);
  player->SetParent(nullptr);
  // The address is set while the player has no parent, which shows that the control does not
  // depend on being hosted.
  player->SetURL(WideString::FromAnsi("Z:\\nowhere\\clip.mkv"));
  EXPECT_EQ(player->URL().ToAnsi(), "Z:\\nowhere\\clip.mkv");
  player->SetParent(panel_);
  EXPECT_EQ(player->Widget()->parentWidget(), panel_->Widget());
  EXPECT_NE(player->Widget()->findChild<QWidget*>("PlayerView"), nullptr);
  ComPtr<IWMPSettings> settings;
  ASSERT_EQ(player->DefaultInterface()->get_settings(settings.Receive()), S_OK);
  EXPECT_EQ(settings->put_volume(20), S_OK);  // a closed player would answer E_UNEXPECTED
}

TEST_F(WindowsMediaPlayerTest, HostsTheControlInPlaceAndFollowsAlignAndVisibility) {
  auto* player = new TWindowsMediaPlayer(form_.get());
  player->SetAlign(alClient);
  player->SetParent(panel_);
  EXPECT_EQ(player->Widget()->parentWidget(), panel_->Widget());
  // The size comes down through two client alignments: the form's 400 by 300 client area fills the
  // panel, and the panel fills the player.
  EXPECT_EQ(player->Width(), 400);
  EXPECT_EQ(player->Height(), 300);
  auto* view = player->Widget()->findChild<QWidget*>("PlayerView");
  ASSERT_NE(view, nullptr);
  player->Hide();
  // The form is never shown in this test, so isVisible would be false either way. isVisibleTo asks
  // only about the widgets between the player and the panel.
  EXPECT_FALSE(player->Widget()->isVisibleTo(panel_->Widget()));
  player->Show();
  EXPECT_TRUE(player->Widget()->isVisibleTo(panel_->Widget()));
  EXPECT_TRUE(player->DefaultInterface());
  delete player;
  EXPECT_EQ(panel_->ControlCount(), 0);
}

TEST_F(WindowsMediaPlayerTest, TheAddressGoesThroughDispatchId1) {
  auto* player = new TWindowsMediaPlayer(form_.get());
  player->SetParent(panel_);
  EXPECT_TRUE(player->URL().IsEmpty());
  player->SetURL(WideString::FromAnsi("Z:\\nowhere\\clip.mkv"));
  EXPECT_EQ(player->URL().ToAnsi(), "Z:\\nowhere\\clip.mkv");
  player->SetURL(WideString());
  EXPECT_TRUE(player->URL().IsEmpty());
}

TEST_F(WindowsMediaPlayerTest, AClickOnThePictureReachesOnClick) {
  auto* player = new TWindowsMediaPlayer(form_.get());
  player->SetAlign(alClient);
  player->SetParent(panel_);
  form_->Show();
  struct Click {
    TObject* sender;
    SHORT button, shift;
    LONG x, y;
  };
  std::vector<Click> clicks;
  player->OnClick = [&](TObject* sender, SHORT button, SHORT shift, LONG x, LONG y) {
    clicks.push_back({sender, button, shift, x, y});
  };
  auto* surface = player->Widget()->findChild<QWidget*>("VideoSurface");
  ASSERT_NE(surface, nullptr);
  // QTest delivers the event straight to the widget it is given, so the click goes to the inner
  // surface and its position is in that widget's coordinates.
  QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
  QTest::mouseClick(surface, Qt::RightButton, Qt::NoModifier, QPoint(5, 6));
  // Stops the test before the indexing below if a click was lost or reported twice.
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].sender, player);
  // Left arrives as button 1 and right as 2, and the Shift key arrives as 1 in the shift argument.
  EXPECT_EQ(clicks[0].button, 1);
  EXPECT_EQ(clicks[0].shift, 1);
  EXPECT_EQ(clicks[0].x, 30);
  EXPECT_EQ(clicks[0].y, 40);
  EXPECT_EQ(clicks[1].button, 2);
}

TEST_F(WindowsMediaPlayerTest, AThrowingClickHandlerGoesToTheErrorBox) {
  // The recorder has to exist before the click, since the handler's exception is reported while
  // mouseClick runs.
  ErrorBoxRecorder box;
  auto* player = new TWindowsMediaPlayer(form_.get());
  player->SetAlign(alClient);
  player->SetParent(panel_);
  form_->Show();
  player->OnClick = [](TObject*, SHORT, SHORT, LONG, LONG) { throw Exception("click failed"); };
  auto* surface = player->Widget()->findChild<QWidget*>("VideoSurface");
  ASSERT_NE(surface, nullptr);
  QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  // Comparing the whole list also checks that the message was shown exactly once.
  EXPECT_EQ(box.Messages(), std::vector<std::string>{"click failed"});
}

}  // namespace
