// SPDX-License-Identifier: GPL-3.0-or-later
// A ring around the widget that has the keyboard focus, drawn by the layer on top of whatever
// the style draws, so that the focus shows on any theme. It is kFocusRingWidth pixels wide, just
// outside the widget, in the first of the parent's highlight colour and its text colour that
// stands out by 3:1 (WCAG 2's measure for a focus indicator) against both the lightest and the
// darkest of what the ring covers, else in black or white. The ring covers the parent's own drawing
// only: a widget whose window is drawn by another program (the player's picture) keeps a margin of
// kFocusRingWidth around it. Private to the layer.
#pragma once

inline constexpr int kFocusRingWidth = 2;

// Shows the ring from now on, for the whole run; once the application object exists. Later
// calls do nothing.
void InstallFocusRing();
