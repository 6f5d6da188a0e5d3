// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary folder for a test, and the Windows view of the Linux paths in it.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

// A temporary folder (its real path, links resolved), removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kbx-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = std::filesystem::canonical(pattern).string();
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The Windows view of a Linux path on drive Z:, in the Linux path's own encoding (UTF-8).
inline std::string WindowsOf(const std::string& linuxPath) {
  std::string windows = "Z:" + linuxPath;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}
