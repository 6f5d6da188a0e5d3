// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder threads for a video: from its pixels a second and its codec, within the cores; and
// as the player gives them to libmpv for a real file.
#include <gtest/gtest.h>

#include <QWidget>

#include "../support/gui_test_support.h"
#include "../support/log_capture.h"
#include "../support/test_media.h"
#include "platform/wmp/DecoderThreads.h"
#include "platform/wmp/MpvEngine.h"
#include "platform/wmp/MpvPlayer.h"

namespace {

TEST(DecoderThreads, FollowThePictureAndTheCodecWithinTheCores) {
  struct Row {
    unsigned cores;
    int width, height;
    double fps;
    const char* codec;
    int threads;
  };
  const Row rows[] = {
      {16, 854, 480, 30, "h264", 1},    {16, 1280, 720, 30, "h264", 1},
      {16, 1280, 720, 60, "h264", 2},   {16, 1920, 1080, 30, "h264", 2},
      {16, 1920, 1080, 60, "h264", 4},  {16, 3840, 2160, 30, "h264", 8},
      {16, 3840, 2160, 30, "hevc", 16}, {16, 3840, 2160, 60, "hevc", 16},
      {16, 1920, 1080, 30, "mpeg4", 1}, {2, 3840, 2160, 30, "h264", 2},
      {1, 3840, 2160, 30, "hevc", 1},   {0, 1920, 1080, 30, "h264", 1},
      {16, 0, 0, 0, "h264", 2},  // unknown: as 1080p30
      {64, 7680, 4320, 60, "av1", 16},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DecoderThreads(row.cores, row.width, row.height, row.fps, row.codec), row.threads)
        << row.width << "x" << row.height << "@" << row.fps << " " << row.codec << " on "
        << row.cores;
  }
}

// The software scaler's threads: from the pixels a second alone, within the cores.
TEST(ScalerThreads, FollowThePictureWithinTheCores) {
  struct Row {
    unsigned cores;
    int width, height;
    double fps;
    int threads;
  };
  const Row rows[] = {
      {16, 1280, 720, 30, 1},    {16, 1920, 1080, 30, 1}, {16, 1920, 1080, 60, 1},
      {16, 1920, 1080, 61, 2},   {16, 3840, 2160, 30, 2}, {16, 3840, 2160, 60, 4},
      {2, 3840, 2160, 60, 2},    {0, 3840, 2160, 60, 1},  {16, 0, 0, 0, 1},  // unknown: as 1080p30
      {64, 7680, 4320, 120, 16},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ScalerThreads(row.cores, row.width, row.height, row.fps), row.threads)
        << row.width << "x" << row.height << "@" << row.fps << " on " << row.cores;
  }
}

// The video output's own word that OpenGL renders in software, and nothing else, turns the engine
// to libmpv's X11 output.
TEST(VideoOutput, LibmpvsWordOnASoftwareRendererIsHeard) {
  struct Row {
    const char* prefix;
    const char* text;
    bool software;
  };
  const Row rows[] = {
      {"vo/gpu/opengl", "Suspected software renderer or indirect context.", true},
      {"vo/gpu", "Suspected software renderer or indirect context.", true},
      {"vo/gpu/opengl", "GL_RENDERER='llvmpipe (LLVM 15.0.6, 256 bits)'", false},
      {"cplayer", "Suspected software renderer or indirect context.", false},
      {"vo/x11", "Warning: this legacy VO has bad performance.", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(SaysSoftwareRenderer(row.prefix, row.text), row.software) << row.prefix << row.text;
  }
}

TEST(DecoderThreads, AreChosenForEachFileBeforeItsDecoderStarts) {
  TempDir dir;
  ASSERT_TRUE(MakeTestVideo(dir.File("clip.mkv"), 3));
  LogCapture log("kestrelbox.player", "kestrelbox.player.info=true");
  QWidget container;
  MpvPlayer player;
  player.AttachTo(&container);
  player.Load(QString::fromStdString(dir.File("clip.mkv")), false);
  ASSERT_TRUE(WaitFor([&] { return player.IsLoaded() && player.Position() > 0.2; }));
  EXPECT_TRUE(
      log.Has("decoder threads: 1, scaler threads: 1 for 320x240 at 25 frames a second (mpeg4)"))
      << log.All();
}

}  // namespace
