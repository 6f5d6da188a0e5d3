// SPDX-License-Identifier: GPL-3.0-or-later
// Window messages that the program's forms handle by number.
#pragma once
#include "platform/winbase/types.h"

constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};
