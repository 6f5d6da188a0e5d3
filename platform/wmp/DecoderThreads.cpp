// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/DecoderThreads.h"

#include <algorithm>
#include <cmath>

namespace {

// One thread decodes this much H.264 a second with room to spare on a slow core: half of
// 1080p30, the pixels of 720p at about 34 frames a second. A core of this machine decodes 1080p30
// with a fifth of its time, so the room is the margin for a scene costlier than most; a thread
// more than the work needs costs time of its own, each frame being handed between threads (mpv,
// 720p30 H.264 with its X11 output, 8 s: 106-121 ticks with one thread, 117-126 with two).
constexpr double kPixelsPerThread = 1920.0 * 1080.0 * 30.0 / 2.0;

double CodecCost(const std::string& codec) {
  if (codec == "hevc" || codec == "vp9" || codec == "av1") return 2.0;
  if (codec == "mpeg4" || codec == "mpeg2video" || codec == "mpeg1video" || codec == "mjpeg") {
    return 0.5;
  }
  return 1.0;
}

}  // namespace

int DecoderThreads(unsigned cores, int width, int height, double fps, const std::string& codec) {
  if (width <= 0 || height <= 0) width = 1920, height = 1080;
  if (!std::isfinite(fps) || fps <= 0) fps = 30;
  const double work = static_cast<double>(width) * height * fps * CodecCost(codec);
  const int wanted = static_cast<int>(std::ceil(work / kPixelsPerThread));
  const int most = static_cast<int>(std::clamp(cores, 1u, 16u));
  return std::clamp(wanted, 1, most);
}
