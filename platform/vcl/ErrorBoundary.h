// SPDX-License-Identifier: GPL-3.0-or-later
// The one boundary through which every event handler, message handler and timer tick is called:
// an exception that leaves it is shown in the application's default error box, and the program
// goes on.
#pragma once
#include <exception>
#include <functional>
#include <string>

// Calls `handler`; returns false when it raised (the error box has shown it).
bool CallGuarded(const std::function<void()>& handler);

// The text the error box shows for an exception: its message, and for a failed COM call the
// code as well.
std::string ExceptionBoxText(const std::exception_ptr& error);

// Replaces the error box (a modal message box titled with the application title) with `box`,
// for tests; an empty function restores the message box.
void SetErrorBox(std::function<void(const std::string& text)> box);
// Shows `text` in the current error box.
void ShowErrorBox(const std::string& text);
