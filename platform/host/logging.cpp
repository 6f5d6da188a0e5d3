// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/logging.h"

// Below critical by default: nothing is printed until a rule turns a category on.
Q_LOGGING_CATEGORY(lcPlayer, "kestrelbox.player", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcGesture, "kestrelbox.gesture", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcShell, "kestrelbox.shell", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcBus, "kestrelbox.bus", QtCriticalMsg)
