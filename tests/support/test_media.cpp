// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_media.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "platform/win32/paths.h"

extern char** environ;

bool MakeTestVideo(const std::string& path, int seconds) {
  std::string duration = std::to_string(seconds);
  std::string video = "testsrc=size=320x240:rate=25:duration=" + duration;
  std::string audio = "sine=frequency=440:duration=" + duration;
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v",    "error", "-y",       "-f",
                                   "lavfi",  "-i",       video,   "-f",    "lavfi",    "-i",
                                   audio,    "-c:v",     "mpeg4", "-g",    "5",        "-q:v",
                                   "5",      "-c:a",     "mp2",   "-f",    "matroska", path};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string WindowsPathOf(const std::string& linuxPath) {
  return LinuxToWindowsPath(linuxPath).value_or("");
}
