// SPDX-License-Identifier: GPL-3.0-or-later
// The main window rebuilt again and again with a file playing, through the real player: every
// new player plays the same file on from the position saved, at the volume saved. Run under the
// sanitizers too, where it shows that the players handed over leak nothing.
#include <gtest/gtest.h>

#include <QApplication>

#include "../support/gui_test_support.h"
#include "../support/temp_files.h"
#include "../support/test_media.h"
#include "app/Unit1.h"
#include "platform/com/widestring.h"
#include "platform/wmp/WMPLib.h"
#include "tests/support/form_probe.h"

namespace {

struct PlayerState {
  bool opened = false;
  double position = -1;
  LONG volume = -1;
};

PlayerState StateOf(TForm1& form) {
  PlayerState state;
  ComPtr<IWMPCore> core = PlayerOf(form)->DefaultInterface();
  WMPOpenState open = wmposUndefined;
  core->get_openState(&open);
  state.opened = open == wmposMediaOpen;
  ComPtr<IWMPControls> controls;
  core->get_controls(controls.Receive());
  controls->get_currentPosition(&state.position);
  ComPtr<IWMPSettings> settings;
  core->get_settings(settings.Receive());
  settings->get_volume(&state.volume);
  return state;
}

TEST(RebuildSoak, FiftyRebuildsKeepTheFileThePositionAndTheVolume) {
  TempDir media;
  ASSERT_TRUE(MakeTestVideo(media.File("clip.mkv"), 60));
  TForm1 form(nullptr);
  form.Show();
  PlayerOf(form)->SetURL(WideString::FromAnsi(WindowsPathOf(media.File("clip.mkv"))));
  ComPtr<IWMPSettings> settings;
  PlayerOf(form)->DefaultInterface()->get_settings(settings.Receive());
  ASSERT_EQ(settings->put_volume(40), S_OK);
  ASSERT_TRUE(WaitFor([&] { return StateOf(form).position > 0.5; }));

  const qsizetype widgets = QApplication::allWidgets().size();
  for (int i = 0; i < 50; ++i) {
    {
      ResizeWatch resizes(form);
      form.SetClientWidth(form.ClientWidth() + (i % 2 ? -4 : 4));
      ASSERT_TRUE(WaitFor([&] { return resizes.Count() > 0; })) << i;
    }
    const double saved = StateOf(form).position;
    form.Perform(WM_EXITSIZEMOVE);
    ASSERT_EQ(form.Caption(), std::to_string(i + 2));
    WideString url;
    PlayerOf(form)->DefaultInterface()->get_URL(url.Receive());
    EXPECT_EQ(url.ToAnsi(), WindowsPathOf(media.File("clip.mkv"))) << i;
    ASSERT_TRUE(WaitFor([&] {
      PlayerState now = StateOf(form);
      return now.opened && now.position >= saved;
    })) << "rebuild "
        << i << ": " << StateOf(form).position << " from " << saved;
    PlayerState now = StateOf(form);
    EXPECT_LT(now.position, saved + 2) << i;
    EXPECT_EQ(now.volume, 40) << i;
  }
  // The players destroyed took their widgets with them; the form's children would hide a leak
  // from the sanitizers.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(QApplication::allWidgets().size(), widgets);
}

}  // namespace
