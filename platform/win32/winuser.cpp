// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/winuser.h"

#include "platform/host/host.h"
#include "platform/winbase/errors.h"

// Answers the work-area query from the current host and refuses other actions; when the host
// reports no area, the rectangle stays zeroed and the call still succeeds.
BOOL SystemParametersInfoA(UINT uiAction, UINT, void* pvParam, UINT) {
  if (uiAction != SPI_GETWORKAREA || !pvParam) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* rect = static_cast<RECT*>(pvParam);
  *rect = RECT{};
  if (auto area = kbx::host::CurrentHost().WorkArea()) {
    *rect = RECT{area->left, area->top, area->right, area->bottom};
  }
  return TRUE;
}
