// SPDX-License-Identifier: GPL-3.0-or-later
// The COM classes the platform offers, in one table: the shell-link class and the media player
// control. The application's start-up registers them (TApplication::Initialize, through the hook
// SetClassRegistration that this layer installs); after that, tests remove a class or register a
// fake over it, and put the real one back with the class's own registration function.
#pragma once

// Registers every class of the table under its class id, replacing what is registered there.
void RegisterPlatformClasses();
