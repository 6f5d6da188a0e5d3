// SPDX-License-Identifier: GPL-3.0-or-later
// The player's log: silent by default; with its category turned on, a file's open and its
// failure one line each, and libmpv's own messages forwarded at their level.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "../support/gui_test_support.h"
#include "../support/log_capture.h"
#include "../support/test_media.h"
#include "platform/wmp/MpvPlayer.h"

namespace {

// Plays `path` to its first frame in a new player, or to its failure.
void PlayOnce(const std::string& path) {
  QWidget container;
  MpvPlayer player;
  player.AttachTo(&container);
  bool restarted = false, failed = false;
  player.onPlaybackRestart = [&] { restarted = true; };
  player.onFailure = [&](const QString&) { failed = true; };
  player.Load(QString::fromStdString(path), false);
  EXPECT_TRUE(WaitFor([&] { return restarted || failed; }));
}

TEST(PlayerLog, IsSilentUntilARuleTurnsItOn) {
  TempDir dir;
  ASSERT_TRUE(MakeTestVideo(dir.File("clip.mkv"), 2));
  LogCapture log("kestrelbox.", QString());  // the defaults
  PlayOnce(dir.File("clip.mkv"));
  PlayOnce(dir.File("missing.mkv"));
  EXPECT_TRUE(log.lines.empty()) << log.All();
}

TEST(PlayerLog, TellsEachOpenAndEachFailureWithItsReason) {
  TempDir dir;
  ASSERT_TRUE(MakeTestVideo(dir.File("clip.mkv"), 2));
  LogCapture log("kestrelbox.player", "kestrelbox.player.info=true");
  PlayOnce(dir.File("clip.mkv"));
  PlayOnce(dir.File("missing.mkv"));
  EXPECT_TRUE(log.Has("opening " + dir.File("clip.mkv")));
  EXPECT_TRUE(log.Has("opened " + dir.File("clip.mkv")));
  EXPECT_TRUE(log.Has("cannot play " + dir.File("missing.mkv") + " - The file does not exist."))
      << log.All();
}

// The time to the first frame is the open's: seeks later show first frames of their own.
TEST(PlayerLog, TellsTheFirstFrameOnceForEachFile) {
  TempDir dir;
  ASSERT_TRUE(MakeTestVideo(dir.File("clip.mkv"), 10));
  LogCapture log("kestrelbox.player", "kestrelbox.player.info=true");
  QWidget container;
  MpvPlayer player;
  player.AttachTo(&container);
  int restarts = 0;
  player.onPlaybackRestart = [&] { ++restarts; };
  player.Load(QString::fromStdString(dir.File("clip.mkv")), false);
  ASSERT_TRUE(WaitFor([&] { return restarts == 1; }));
  for (double to : {4.0, 1.0, 6.0}) {
    const int before = restarts;
    player.SetPosition(to);
    ASSERT_TRUE(WaitFor([&] { return restarts > before; })) << to;
  }
  int firstFrames = 0;
  for (const std::string& line : log.lines) {
    if (line.find("first frame") != std::string::npos) ++firstFrames;
  }
  EXPECT_EQ(firstFrames, 1) << log.All();
}

TEST(PlayerLog, ForwardsLibmpvsOwnMessagesAtTheirLevel) {
  TempDir dir;
  ASSERT_TRUE(MakeTestVideo(dir.File("clip.mkv"), 2));
  ASSERT_TRUE(MakeTestVideo(dir.File("other.mkv"), 2));  // a closed player keeps the first open
  {
    LogCapture log("kestrelbox.player", "kestrelbox.player.debug=true");
    PlayOnce(dir.File("clip.mkv"));
    // libmpv's verbose messages name the demuxer it opened the file with.
    EXPECT_TRUE(log.Has("mpv[")) << log.All();
  }
  {
    LogCapture log("kestrelbox.player", "kestrelbox.player.info=true");
    PlayOnce(dir.File("other.mkv"));
    EXPECT_TRUE(log.Has("opened "));
    for (const std::string& line : log.lines) {
      EXPECT_EQ(line.find("mpv[demux]"), std::string::npos)
          << "a verbose message at the info level: " << line;
    }
  }
}

}  // namespace
