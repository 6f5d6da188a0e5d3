// SPDX-License-Identifier: GPL-3.0-or-later
// The keeper of the process's libmpv engine between two players.
//
// A player that closes parks its engine here, with the file it still has open; the next player
// created adopts both, so a rebuilt control starts no new core and no new video output, and the
// file plays on. Of a parked engine the keeper guarantees:
// - it waits paused, out of any surface, with a new core's volume, mute and scaling;
// - parking another engine ends the one parked before;
// - one that no player adopts ends once control returns to the event loop, after what the
//   closed player freed has gone back to the system; `EndParked()` ends it at once;
// - once the application quits, a parked engine ends, and engines parked later end at once.
// GUI thread only.
#pragma once
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/wmp/MpvEngine.h"

class EngineKeeper : public QObject {
 public:
  // The application's keeper, made on first use and ended with the application object.
  static EngineKeeper& Instance();
  ~EngineKeeper() override;

  struct Parked {
    std::unique_ptr<MpvEngine> engine;  // null: none was parked
    std::optional<HeldFile> file;       // the file it keeps open for the adopter
  };

  // Parks a closing player's engine; `file` is what it keeps open, if anything.
  void Park(std::unique_ptr<MpvEngine> engine, std::optional<HeldFile> file);
  // The parked engine, with its queued events dropped, and its file; empty when none is parked.
  Parked Adopt();
  // Ends the parked engine, if any.
  void EndParked();
  bool HasParked() const { return parked_.engine != nullptr; }

 private:
  explicit EngineKeeper(QObject* parent);

  Parked parked_;
  std::chrono::steady_clock::time_point parkedAt_;
  QTimer unadopted_;  // ends an engine nobody took, once the event loop turns
  bool quitting_ = false;
};
