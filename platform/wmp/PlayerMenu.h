// SPDX-License-Identifier: GPL-3.0-or-later
// The control's own menu, opened on the picture by a right-click, the Menu key or Shift+F10:
// play or pause, stop, the audio and subtitle tracks of the file playing, full screen. Qt's own
// menu, so it follows the desktop's palette and font and works from the keyboard.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/wmp/MediaTracks.h"

class QMenu;
class QWidget;

struct PlayerMenuState {
  bool playing = false;     // the first entry offers to pause
  bool hasMedia = false;    // play and stop do something
  bool fullScreen = false;  // the full-screen entry is checked
  std::vector<MediaTrack> tracks;
};

struct PlayerMenuActions {
  std::function<void()> playPause;
  std::function<void()> stop;
  std::function<void()> fullScreen;
  // A track of `kind` chosen; id 0 turns the kind off.
  std::function<void(MediaTrack::Kind kind, std::int64_t id)> chooseTrack;
};

// The menu for `state`, owned by `parent` and deleted once closed.
QMenu* MakePlayerMenu(QWidget* parent, const PlayerMenuState& state,
                      const PlayerMenuActions& actions);

// A track's entry: its number in the menu, then its language and title as the file names
// them, "(file)" for one loaded from a file of its own.
QString TrackLabel(const MediaTrack& track, int number);
