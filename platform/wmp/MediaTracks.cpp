// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/MediaTracks.h"

#include <mpv/client.h>

#include <cstring>
#include <optional>

namespace {

// Turns libmpv's track list node into MediaTrack values. ParseTrackList() walks the array,
// TrackOf() reads each entry's map and KindNamed() translates its type. Entries that cannot be
// used are left out and the rest keep their order. Strings are copied, so the result does not
// depend on the node.
std::optional<MediaTrack::Kind> KindNamed(const char* type) {
  if (std::strcmp(type, "video") == 0) return MediaTrack::Kind::kVideo;
  if (std::strcmp(type, "audio") == 0) return MediaTrack::Kind::kAudio;
  if (std::strcmp(type, "sub") == 0) return MediaTrack::Kind::kSubtitle;
  return std::nullopt;
}

// One track's map of properties; nothing when it is not a track of a kind the menu knows.
std::optional<MediaTrack> TrackOf(const mpv_node& map) {
  if (map.format != MPV_FORMAT_NODE_MAP) return std::nullopt;
  MediaTrack track;
  std::optional<MediaTrack::Kind> kind;
  const mpv_node_list& fields = *map.u.list;
  // Fields may come in any order; an unknown key or an unexpected format leaves the default in
  // place.
  for (int i = 0; i < fields.num; ++i) {
    const char* key = fields.keys[i];
    const mpv_node& value = fields.values[i];
    if (value.format == MPV_FORMAT_STRING) {
      if (std::strcmp(key, "type") == 0) kind = KindNamed(value.u.string);
      if (std::strcmp(key, "lang") == 0) track.language = value.u.string;
      if (std::strcmp(key, "title") == 0) track.title = value.u.string;
    } else if (value.format == MPV_FORMAT_INT64 && std::strcmp(key, "id") == 0) {
      track.id = value.u.int64;
    } else if (value.format == MPV_FORMAT_FLAG) {
      if (std::strcmp(key, "selected") == 0) track.selected = value.u.flag != 0;
      if (std::strcmp(key, "external") == 0) track.external = value.u.flag != 0;
    }
  }
  // An entry without an id keeps the default 0 and is dropped here.
  if (!kind || track.id <= 0) return std::nullopt;
  track.kind = *kind;
  return track;
}

}  // namespace

std::vector<MediaTrack> ParseTrackList(const mpv_node& list) {
  std::vector<MediaTrack> tracks;
  // The format says which union member is valid, so it is tested before the list is read.
  if (list.format != MPV_FORMAT_NODE_ARRAY) return tracks;
  for (int i = 0; i < list.u.list->num; ++i) {
    if (auto track = TrackOf(list.u.list->values[i])) tracks.push_back(*track);
  }
  return tracks;
}
