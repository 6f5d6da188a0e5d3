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

// One scaler thread converts and scales this much a second with room to spare: 1080p60. A thread
// more hands every frame's slices over for nothing: mpv, 1080p30 H.264 with its X11 output in a
// 502x308 window on two cores, 8 s: 152-167 ticks with one scaler thread, 166-170 with one a core.
constexpr double kScaledPixelsPerThread = 1920.0 * 1080.0 * 60.0;

double CodecCost(const std::string& codec) {
  if (codec == "hevc" || codec == "vp9" || codec == "av1") return 2.0;
  if (codec == "mpeg4" || codec == "mpeg2video" || codec == "mpeg1video" || codec == "mjpeg") {
    return 0.5;
  }
  return 1.0;
}

// The threads that `cost` pixels a second per pixel of the video need, `perThread` each.
int ThreadsFor(unsigned cores, int width, int height, double fps, double cost, double perThread) {
  if (width <= 0 || height <= 0) width = 1920, height = 1080;
  if (!std::isfinite(fps) || fps <= 0) fps = 30;
  const double work = static_cast<double>(width) * height * fps * cost;
  const int wanted = static_cast<int>(std::ceil(work / perThread));
  const int most = static_cast<int>(std::clamp(cores, 1u, 16u));
  return std::clamp(wanted, 1, most);
}

}  // namespace

int DecoderThreads(unsigned cores, int width, int height, double fps, const std::string& codec) {
  return ThreadsFor(cores, width, height, fps, CodecCost(codec), kPixelsPerThread);
}

int ScalerThreads(unsigned cores, int width, int height, double fps) {
  return ThreadsFor(cores, width, height, fps, 1.0, kScaledPixelsPerThread);
}
