// SPDX-License-Identifier: GPL-3.0-or-later
// Window-manager hints sent over X11 (EWMH). Xlib stays in its own file: its macros clash with
// Qt's headers. `display` is an Xlib Display*.
#pragma once

namespace x11 {

// Adds or removes _NET_WM_STATE_SKIP_TASKBAR: on a mapped window by asking the window manager,
// on an unmapped one by setting the property it reads when the window is mapped.
void SetSkipTaskbar(void* display, unsigned long window, bool skip);
// Whether the window's _NET_WM_STATE holds _NET_WM_STATE_SKIP_TASKBAR.
bool SkipsTaskbar(void* display, unsigned long window);

// The frame the window manager puts around `window` (left, right, top, bottom), asked of it
// with _NET_REQUEST_FRAME_EXTENTS before the window is mapped; waits at most `timeoutMs` for the
// answer. False when no window manager answers.
bool RequestFrameExtents(void* display, unsigned long window, int extents[4], int timeoutMs);

// Ends the process cleanly when an X connection breaks (the server went away), whichever
// connection notices first: Xlib calls its I/O error handler, whose default exits the process
// from that thread while others still run. On the calling (GUI) thread the process's emergency
// end runs at once (platform/host/emergency.h); on another thread (libmpv's own connection) a
// byte is written to `wakeFd` for the GUI thread to do it, and that thread waits for the end.
void EndProcessOnDisplayLoss(int wakeFd);

}  // namespace x11
