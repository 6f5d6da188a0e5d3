// SPDX-License-Identifier: GPL-3.0-or-later
// ShowWindow and IsWindowVisible over the class library's windows: the application's handle
// stands for its taskbar entry, any other handle is a form's window.
#include <QApplication>
#include <QWidget>

#include "platform/vcl/Forms.h"
#include "platform/win32/winuser.h"
#include "platform/winbase/errors.h"

namespace {

QWidget* WindowOf(HWND handle) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->internalWinId() &&
        reinterpret_cast<HWND>(static_cast<std::uintptr_t>(widget->internalWinId())) == handle) {
      return widget;
    }
  }
  return nullptr;
}

}  // namespace

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  const bool show = nCmdShow != SW_HIDE;
  if (hWnd == Application->Handle()) {
    BOOL was = Application->TaskbarPresence();
    Application->ShowTaskbarPresence(show);
    return was;
  }
  QWidget* window = WindowOf(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  BOOL was = window->isVisible();
  window->setVisible(show);
  return was;
}

BOOL IsWindowVisible(HWND hWnd) {
  if (hWnd == Application->Handle()) return Application->TaskbarPresence();
  QWidget* window = WindowOf(hWnd);
  return window && window->isVisible();
}
