// SPDX-License-Identifier: GPL-3.0-or-later
// The player control in a real X server with a window manager: libmpv draws the picture inside
// the control's area, and a real click on it reaches the host component's OnClick.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "../support/gui_test_support.h"
#include "../support/test_media.h"
#include "platform/vcl/Forms.h"
#include "platform/wmp/WindowsMediaPlayer.h"

extern char** environ;

namespace {

// Share of pixels in the widget's screen area that are not black.
double LitShare(QWidget* widget) {
  QPoint origin = widget->mapToGlobal(QPoint(0, 0));
  QImage image = QGuiApplication::primaryScreen()
                     ->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height())
                     .toImage();
  if (image.isNull() || image.width() == 0) return 0;
  long lit = 0;
  for (int y = 0; y < image.height(); y += 4) {
    for (int x = 0; x < image.width(); x += 4) {
      if (qGray(image.pixel(x, y)) > 40) ++lit;
    }
  }
  return double(lit) / ((image.width() / 4 + 1) * (image.height() / 4 + 1));
}

// Clicks the real pointer at a screen position, as a user would.
void ClickAt(QPoint at) {
  std::string x = std::to_string(at.x()), y = std::to_string(at.y());
  const char* argv[] = {"xdotool", "mousemove", x.c_str(), y.c_str(), "click", "1", nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "xdotool", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PlayerWindow, ThePictureAppearsInTheControlAndAClickReachesOnClick) {
  TempDir dir;
  ASSERT_TRUE(MakeTestVideo(dir.File("clip.mkv"), 20));
  TForm form(nullptr);
  form.SetClientWidth(480);
  form.SetClientHeight(360);
  auto* panel = new TPanel(&form);
  panel->SetAlign(alClient);
  panel->SetColor(clBlack);
  panel->SetParent(&form);
  auto* player = new TWindowsMediaPlayer(&form);
  player->SetAlign(alClient);
  player->SetParent(panel);
  std::vector<std::pair<int, int>> clicks;
  player->OnClick = [&](TObject*, SHORT button, SHORT, LONG x, LONG y) {
    if (button == 1) clicks.emplace_back(x, y);
  };
  form.Show();
  auto* surface = player->Widget()->findChild<QWidget*>("VideoSurface");
  ASSERT_NE(surface, nullptr);
  ASSERT_TRUE(WaitFor([&] { return surface->isVisible() && form.Widget()->isActiveWindow(); }));
  EXPECT_LT(LitShare(surface), 0.05);  // black before anything plays

  player->SetURL(WideString::FromAnsi(WindowsPathOf(dir.File("clip.mkv"))));
  EXPECT_TRUE(WaitFor([&] { return LitShare(surface) > 0.3; }, std::chrono::seconds(15)))
      << "lit share " << LitShare(surface);

  QPoint center(surface->width() / 2, surface->height() / 2);
  ClickAt(surface->mapToGlobal(center));
  ASSERT_TRUE(WaitFor([&] { return !clicks.empty(); }));
  EXPECT_NEAR(clicks[0].first, center.x(), 2);
  EXPECT_NEAR(clicks[0].second, center.y(), 2);
}

}  // namespace
