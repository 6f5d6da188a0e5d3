// SPDX-License-Identifier: GPL-3.0-or-later
// The Info unit's links to the shell: opening files, folders and addresses, the executable's
// property sheet, the shell's special folders and the program's shortcut. Texts are ANSI.
#pragma once
#include <string>

// Opens `target` with the shell's default action, started in the path part of `target`.
// Silent: the shell's result is not examined and every exception is discarded.
void ShellOpen(const std::string& target, const std::string& parameters);

// Asks the shell for the property sheet of `file`, with no error UI. Silent.
void ShowFileProperties(const std::string& file);

// The file-system path of the shell folder `csidl`, without a final backslash. Empty when the
// shell cannot supply one, so that nothing is ever saved into or opened at a guessed place.
std::string GetSpecialFolder(int csidl);
std::string GetStartupFolder();
std::string GetSendToFolder();
std::string GetDesktopFolder();

// Writes the shortcut `folder`\`name`.lnk to `target`, with the arguments "/starup" and the
// directory part of `target` as working directory; an existing file of that name is replaced.
// Raises EOleException when the shell-link object cannot be created or the file cannot be saved
// (an empty folder gives "\name.lnk", which no drive holds: ERROR_PATH_NOT_FOUND), and
// EIntfCastError ("Interface not supported") when the object lacks IShellLinkA or IPersistFile.
void CreateShortcut(const std::string& target, const std::string& folder, const std::string& name);
