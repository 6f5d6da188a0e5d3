// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_media.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "platform/win32/paths.h"

// Makes small Matroska files by running ffmpeg on its built-in test picture and sine tones, so
// that only the subtitles come from existing files. Both makers build an argument list and hand it
// to RunFfmpeg, which waits for the program to end and turns its exit into true or false.
extern char** environ;

namespace {

// Takes the list by value because argv holds writable pointers into these strings; the list must
// not change until the spawn is done.
bool RunFfmpeg(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Looks ffmpeg up on PATH and returns an error number, not -1, on failure.
  if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  // The exit code means something only after a normal exit; a run ended by a signal counts as
  // failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool MakeTestVideo(const std::string& path, int seconds) {
  std::string duration = std::to_string(seconds);
  std::string video = "testsrc=size=320x240:rate=25:duration=" + duration;
  std::string audio = "sine=frequency=440:duration=" + duration;
  // -nostdin keeps ffmpeg off the test's input, and -y overwrites an existing file instead of
  // asking. At 25 frames a second, -g 5 puts keyframes at most 0.2 s apart.
  return RunFfmpeg({"ffmpeg", "-nostdin", "-v",    "error", "-y",  "-f",   "lavfi",    "-i",
                    video,    "-f",       "lavfi", "-i",    audio, "-c:v", "mpeg4",    "-g",
                    "5",      "-q:v",     "5",     "-c:a",  "mp2", "-f",   "matroska", path});
}

bool MakeMultiTrackVideo(const std::string& path, int seconds, const std::string& subtitles1,
                         const std::string& subtitles2) {
  std::string duration = std::to_string(seconds);
  // Inputs count from 0 in the order given: picture, 440 Hz tone, 880 Hz tone, then the two
  // subtitle files. Without the -map options ffmpeg would keep just one stream of each kind. The
  // metadata indexes count output streams of a kind, so s:a:1 is the 880 Hz track.
  return RunFfmpeg({"ffmpeg",
                    "-nostdin",
                    "-v",
                    "error",
                    "-y",
                    "-f",
                    "lavfi",
                    "-i",
                    "testsrc=size=320x240:rate=25:duration=" + duration,
                    "-f",
                    "lavfi",
                    "-i",
                    "sine=frequency=440:duration=" + duration,
                    "-f",
                    "lavfi",
                    "-i",
                    "sine=frequency=880:duration=" + duration,
                    "-i",
                    subtitles1,
                    "-i",
                    subtitles2,
                    "-map",
                    "0:v",
                    "-map",
                    "1:a",
                    "-map",
                    "2:a",
                    "-map",
                    "3:s",
                    "-map",
                    "4:s",
                    "-c:v",
                    "mpeg4",
                    "-g",
                    "5",
                    "-q:v",
                    "5",
                    "-c:a",
                    "mp2",
                    "-c:s",
                    "srt",
                    "-metadata:s:a:0",
                    "language=eng",
                    "-metadata:s:a:1",
                    "language=ger",
                    "-metadata:s:a:1",
                    "title=Kommentar",
                    "-metadata:s:s:0",
                    "language=eng",
                    "-metadata:s:s:1",
                    "language=jpn",
                    "-f",
                    "matroska",
                    path});
}

std::string WindowsPathOf(const std::string& linuxPath) {
  // A path that has no Windows form gives an empty string.
  return LinuxToWindowsPath(linuxPath).value_or("");
}
