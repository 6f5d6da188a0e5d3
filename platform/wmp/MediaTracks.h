// SPDX-License-Identifier: GPL-3.0-or-later
// The tracks of the file playing, as libmpv's `track-list` tells them: what the control's menu
// offers to choose from.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct mpv_node;

struct MediaTrack {
  enum class Kind { kVideo, kAudio, kSubtitle };
  Kind kind = Kind::kVideo;
  std::int64_t id = 0;  // libmpv's track id within its kind, from 1
  std::string language;
  std::string title;
  bool selected = false;
  bool external = false;  // loaded from a file of its own beside the media file
};

// The tracks of a `track-list` node; an empty list for anything that is not one.
std::vector<MediaTrack> ParseTrackList(const mpv_node& list);
