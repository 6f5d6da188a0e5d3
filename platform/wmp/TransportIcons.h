// SPDX-License-Identifier: GPL-3.0-or-later
// The transport bar's pictures, the player's own: plain shapes drawn with QPainter in one colour
// taken from the bar's palette, so that they stand out against the bar on any theme (the style's
// media pictures are faint grey images on some desktops). They are drawn at the size and pixel
// ratio asked for, so they stay sharp on any screen.
//
// Each picture is made once per colour and reused by every view and every change of state: Qt
// keeps an icon's drawn pixmaps under the icon's own key, so a new icon for every player and every
// play/pause would pile up in that cache with each rebuild.
#pragma once
#include <QColor>
#include <QIcon>

class QPalette;

enum class TransportPicture { Play, Pause, Stop, Volume, Muted };

// The picture `which` in `colour`, the same icon at every call with the same colour.
const QIcon& TransportIcon(TransportPicture which, const QColor& colour);

// The colour of the pictures on a bar painted with `palette`: its window text, or its button
// text when that stands out more against the bar's window colour.
QColor TransportIconColour(const QPalette& palette);
