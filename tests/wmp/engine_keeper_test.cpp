// SPDX-License-Identifier: GPL-3.0-or-later
// The keeper of the engine between two players, with real libmpv cores and no event loop
// turning: what it parks, a new player adopts, and what nobody adopts it ends.
#include <gtest/gtest.h>
#include <mpv/client.h>

#include <QCoreApplication>
#include <memory>
#include <string>

#include "platform/wmp/EngineKeeper.h"
#include "platform/wmp/MpvLibrary.h"

namespace {

void Silent(mpv_handle* mpv) {
  Mpv().set_option_string(mpv, "vo", "null");
  Mpv().set_option_string(mpv, "ao", "null");
  Mpv().set_option_string(mpv, "idle", "yes");
}

std::unique_ptr<MpvEngine> NewEngine() {
  std::string error;
  auto engine = MpvEngine::Create(&Silent, &error);
  EXPECT_TRUE(engine) << error;
  return engine;
}

double Volume(MpvEngine& engine) {
  double volume = -1;
  Mpv().get_property(engine.Handle(), "volume", MPV_FORMAT_DOUBLE, &volume);
  return volume;
}

TEST(EngineKeeper, AParkedEngineIsAdoptedOnceWithItsFileAndANewCoresSettings) {
  EngineKeeper& keeper = EngineKeeper::Instance();
  keeper.EndParked();
  auto engine = NewEngine();
  ASSERT_TRUE(engine);
  double quiet = 20;
  Mpv().set_property(engine->Handle(), "volume", MPV_FORMAT_DOUBLE, &quiet);
  MpvEngine* parked = engine.get();
  keeper.Park(std::move(engine), HeldFile{"/media/clip.mkv", false});
  EXPECT_TRUE(keeper.HasParked());

  EngineKeeper::Parked adopted = keeper.Adopt();
  EXPECT_EQ(adopted.engine.get(), parked);
  ASSERT_TRUE(adopted.file);
  EXPECT_EQ(adopted.file->source, "/media/clip.mkv");
  EXPECT_EQ(Volume(*adopted.engine), kNewCoreVolume);  // not the closed player's
  EXPECT_FALSE(keeper.HasParked());
  EXPECT_FALSE(keeper.Adopt().engine);  // once only
}

TEST(EngineKeeper, WhatNobodyAdoptsEnds) {
  EngineKeeper& keeper = EngineKeeper::Instance();
  keeper.Park(NewEngine(), std::nullopt);
  auto second = NewEngine();
  MpvEngine* kept = second.get();
  keeper.Park(std::move(second), std::nullopt);  // the one parked before ends
  EngineKeeper::Parked adopted = keeper.Adopt();
  EXPECT_EQ(adopted.engine.get(), kept);
  keeper.Park(std::move(adopted.engine), std::nullopt);
  keeper.EndParked();
  EXPECT_FALSE(keeper.HasParked());
  EXPECT_FALSE(keeper.Adopt().engine);
}

}  // namespace
