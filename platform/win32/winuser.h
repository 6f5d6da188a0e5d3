// SPDX-License-Identifier: GPL-3.0-or-later
// The windowing calls the program makes: the desktop's work area, and showing or hiding a
// window (the application's own window stands for its taskbar entry).
#pragma once
#include "platform/winbase/types.h"

struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

constexpr UINT SPI_GETWORKAREA = 0x0030;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// SPI_GETWORKAREA: the primary screen's work area (docks and panels excluded) into the RECT
// that pvParam points to; FALSE with ERROR_INVALID_PARAMETER for other actions or a null
// pointer. Where no work area is known, the whole screen or, without a screen, an empty RECT.
BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);

// Shows or hides a form's window, or the application's taskbar entry for the application's
// handle. Returns whether the window was visible before.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsWindowVisible(HWND hWnd);
