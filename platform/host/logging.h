// SPDX-License-Identifier: GPL-3.0-or-later
// The program's log, in Qt's manner: one logging category per concern, silent by default and
// turned on with QT_LOGGING_RULES, for instance QT_LOGGING_RULES='kestrelbox.*=true' (everything)
// or 'kestrelbox.player.debug=true'. Lines go to standard error through Qt's message handler.
//
//   kestrelbox.player   a file's open and its failure, rebuilds, libmpv's own messages
//   kestrelbox.gesture  the start and end of a move or size gesture
//   kestrelbox.shell    each launch of the desktop's opener, and the file manager's calls
//   kestrelbox.bus      the session bus: the player's name, the screen-saver inhibit
#pragma once
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
Q_DECLARE_LOGGING_CATEGORY(lcGesture)
Q_DECLARE_LOGGING_CATEGORY(lcShell)
Q_DECLARE_LOGGING_CATEGORY(lcBus)
