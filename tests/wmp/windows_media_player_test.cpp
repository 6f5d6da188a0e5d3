// The host component over the real control: creation, hosting, the address property and the
// click event.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "../support/gui_test_support.h"
#include "platform/com/olecheck.h"
#include "platform/vcl/Forms.h"
#include "platform/wmp/WindowsMediaPlayer.h"

namespace {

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
  void TearDown() override { RegisterMediaPlayerControl(); }

  std::unique_ptr<TForm> form_;
  TPanel* panel_ = nullptr;
};

TEST_F(WindowsMediaPlayerTest, AFailedCreationRaisesAndLeavesNoComponent) {
  CoRegisterClassCreator(CLSID_WindowsMediaPlayer, nullptr);
  int before = form_->ComponentCount();
  try {
    new TWindowsMediaPlayer(form_.get());
    FAIL() << "no exception";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(e.Message(), "Class not registered");
  }
  EXPECT_EQ(form_->ComponentCount(), before);
}

TEST_F(WindowsMediaPlayerTest, HostsTheControlInPlaceAndFollowsAlignAndVisibility) {
  auto* player = new TWindowsMediaPlayer(form_.get());
  player->SetAlign(alClient);
  player->SetParent(panel_);
  EXPECT_EQ(player->Widget()->parentWidget(), panel_->Widget());
  EXPECT_EQ(player->Width(), 400);
  EXPECT_EQ(player->Height(), 300);
  auto* view = player->Widget()->findChild<QWidget*>("PlayerView");
  ASSERT_NE(view, nullptr);
  player->Hide();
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
  QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
  QTest::mouseClick(surface, Qt::RightButton, Qt::NoModifier, QPoint(5, 6));
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].sender, player);
  EXPECT_EQ(clicks[0].button, 1);
  EXPECT_EQ(clicks[0].shift, 1);
  EXPECT_EQ(clicks[0].x, 30);
  EXPECT_EQ(clicks[0].y, 40);
  EXPECT_EQ(clicks[1].button, 2);
}

TEST_F(WindowsMediaPlayerTest, AThrowingClickHandlerGoesToTheErrorBox) {
  ErrorBoxRecorder box;
  auto* player = new TWindowsMediaPlayer(form_.get());
  player->SetAlign(alClient);
  player->SetParent(panel_);
  form_->Show();
  player->OnClick = [](TObject*, SHORT, SHORT, LONG, LONG) { throw Exception("click failed"); };
  auto* surface = player->Widget()->findChild<QWidget*>("VideoSurface");
  ASSERT_NE(surface, nullptr);
  QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_EQ(box.Messages(), std::vector<std::string>{"click failed"});
}

}  // namespace
