// SPDX-License-Identifier: GPL-3.0-or-later
// Reading what lnkinfo and exiftool print about a shortcut.
#pragma once
#include <optional>
#include <sstream>
#include <string>

// The value after "<label>:" on the line that starts (tabs and spaces aside) with `label`.
inline std::optional<std::string> Field(const std::string& output, const std::string& label) {
  std::stringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, label.size(), label) != 0) continue;
    const auto colon = line.find(':', start + label.size());
    if (colon == std::string::npos) continue;
    if (line.find_first_not_of(" \t", start + label.size()) != colon) continue;
    const auto value = line.find_first_not_of(" \t", colon + 1);
    return value == std::string::npos ? std::string() : line.substr(value);
  }
  return std::nullopt;
}
