// SPDX-License-Identifier: GPL-3.0-or-later
// How many threads decode a video: enough to decode in time with a margin, not one a core.
//
// Each of libavcodec's frame threads holds a frame in flight: at 1080p on a 15-core machine,
// libmpv's own choice (a core and one more) held 179 MiB private against 79 MiB with two threads,
// at the same CPU time. The work grows with the pixels a second and with the codec: HEVC, VP9
// and AV1 cost about twice H.264 to decode; MPEG-4 part 2 and MPEG-2 about half.
#pragma once
#include <string>

// Threads for a video of `width` x `height` at `fps` frames a second in `codec` (libavcodec's
// name: "h264", "hevc", ...), on `cores` cores: at least one, at most the cores and 16. An
// unknown size or rate counts as 1080p30.
int DecoderThreads(unsigned cores, int width, int height, double fps, const std::string& codec);

// Threads for libmpv's software scaler (zimg), which converts and scales each picture for its X11
// video output: by default one a core, each handed a slice of every frame. Sized the same way, to
// the video's pixels a second: within the cores, an unknown size or rate as 1080p30.
int ScalerThreads(unsigned cores, int width, int height, double fps);
