// SPDX-License-Identifier: GPL-3.0-or-later
// The few X11 pointer queries that gesture tracking needs. Xlib stays in its own file: its
// macros clash with Qt's headers. `display` is an Xlib Display*.
#pragma once

namespace x11 {

// Asks for XInput 2.1 and selects raw button and key presses and releases of all master devices
// on the root window. Returns the XInput extension's major opcode, or -1 when unavailable.
int SelectRawEvents(void* display);
// True when the key `keycode` is one that ends a window manager's or a compositor's keyboard
// move or resize: Return, Enter, Escape or Space.
bool EndsKeyboardGesture(void* display, unsigned keycode);
// The pointer buttons held now, as a bit mask (button 1 = bit 0).
unsigned HeldButtons(void* display);
// True when the pointer is over `window`'s frame (its top-level ancestor below the root) but
// outside `window` itself: on the title bar or a border.
bool PointerOnFrame(void* display, unsigned long window);
// True when the server lists the extension `name`.
bool HasExtension(void* display, const char* name);
// The window's position on the root window and its size (x, y, width, height), as the server has
// them now rather than as the events read so far tell. False when the window is gone.
bool WindowGeometry(void* display, unsigned long window, int geometry[4]);

}  // namespace x11
