// SPDX-License-Identifier: GPL-3.0-or-later
// libmpv's client functions, from the library loaded when the first engine is created rather than
// at the program's start. libmpv brings a hundred-odd libraries; loaded with the program, they
// are mapped, relocated and initialised before the first window can show, and every symbol the
// program binds later is looked up among them too (a Qt window alone starts in a third of the
// time). Loaded once, its symbols kept to itself.
#pragma once
#include <mpv/client.h>

#include <string>

struct MpvLibrary {
  decltype(&::mpv_create) create = nullptr;
  decltype(&::mpv_initialize) initialize = nullptr;
  decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
  decltype(&::mpv_set_option_string) set_option_string = nullptr;
  decltype(&::mpv_set_property) set_property = nullptr;
  decltype(&::mpv_set_property_string) set_property_string = nullptr;
  decltype(&::mpv_get_property) get_property = nullptr;
  decltype(&::mpv_get_property_string) get_property_string = nullptr;
  decltype(&::mpv_free) free = nullptr;
  decltype(&::mpv_command) command = nullptr;
  decltype(&::mpv_command_string) command_string = nullptr;
  decltype(&::mpv_command_async) command_async = nullptr;
  decltype(&::mpv_observe_property) observe_property = nullptr;
  decltype(&::mpv_unobserve_property) unobserve_property = nullptr;
  decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
  decltype(&::mpv_wait_event) wait_event = nullptr;
  decltype(&::mpv_error_string) error_string = nullptr;
  decltype(&::mpv_request_log_messages) request_log_messages = nullptr;
  decltype(&::mpv_hook_add) hook_add = nullptr;
  decltype(&::mpv_hook_continue) hook_continue = nullptr;
};

// Loads the library `soname` into `library`; false, with the reason in `error`, when it cannot
// be loaded or lacks a function.
bool LoadMpvLibrary(const char* soname, MpvLibrary* library, std::string* error);

// Starts loading the program's libmpv on a thread of its own, so that the first file opened does
// not wait for it: for a moment when a file is about to be chosen. Does nothing after the first
// call, or once the library is loaded.
void PreloadMpv();

// True once loading has ended, loaded or not: LoadedMpv() then answers without waiting. Starts
// nothing itself. GUI thread only.
bool MpvLoadFinished();

// The program's libmpv, loaded at the first call (or waited for, when PreloadMpv started it); null,
// with the reason in `error`, when it cannot be loaded.
const MpvLibrary* LoadedMpv(std::string* error = nullptr);

// The program's libmpv, once LoadedMpv() has succeeded: every mpv_handle comes from it.
const MpvLibrary& Mpv();
