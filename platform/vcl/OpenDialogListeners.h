// SPDX-License-Identifier: GPL-3.0-or-later
// Work that can be done while the user chooses a file: the layers above the class library add a
// listener, and the open dialog calls every listener as it is about to show. GUI thread only.
#pragma once
#include <functional>

void AddOpenDialogListener(std::function<void()> listener);

// Called by the open dialog.
void NotifyOpenDialogListeners();
