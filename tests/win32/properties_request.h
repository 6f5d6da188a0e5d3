// SPDX-License-Identifier: GPL-3.0-or-later
// The record a program fills to show a file's properties through the shell, without any UI.
#pragma once
#include <cstring>
#include <string>

#include "platform/win32/shell.h"

inline SHELLEXECUTEINFOA PropertiesRequest(const std::string& file) {
  SHELLEXECUTEINFOA info;
  std::memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = "properties";
  info.lpFile = file.c_str();
  return info;
}
SHELLEXECUTEINFOA PropertiesRequest(std::string&&) = delete;  // the record keeps a pointer
