// SPDX-License-Identifier: GPL-3.0-or-later
// Media files that tests make for themselves with ffmpeg.
#pragma once
#include <string>

// A video with sound of `seconds` length (320x240, a keyframe every 5 frames); false on failure.
bool MakeTestVideo(const std::string& path, int seconds);
// The file's path in the Windows view, as the program hands it to the player.
// A video of `seconds` with two audio tracks (English, then German titled "Kommentar") and two
// subtitle tracks (English, then Japanese) from the SubRip files named; false on failure.
bool MakeMultiTrackVideo(const std::string& path, int seconds, const std::string& subtitles1,
                         const std::string& subtitles2);

std::string WindowsPathOf(const std::string& linuxPath);
