// SPDX-License-Identifier: GPL-3.0-or-later
// A recording stand-in for the media player control, registered under the control's class id:
// it logs every call the program makes, in order, and fails the calls a test names.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/com/com.h"

struct RecordingPlayerScript {
  bool offersPlayer4 = true;       // answers QueryInterface for IWMPPlayer4
  bool mediaWhenAddressed = true;  // a non-empty address makes a media item current
  double position = 0;             // where every new player starts
  LONG volume = 50;
  HRESULT createResult = S_OK;  // a failure here fails CoCreateInstance
  // Calls to fail ("get volume", "put currentPosition", ...), with the code; the description
  // set in the error info is "<call> failed".
  std::map<std::string, HRESULT> failures;
  // Getters that answer S_OK without their object ("get controls", "get settings").
  std::set<std::string> nullResults;
};

// The log and the script shared by every recording player.
struct RecordingPlayers {
  static RecordingPlayerScript script;
  static std::vector<std::string> log;
  static int alive;
  // Registers the recording player under the control's class id, with a fresh log and script.
  static void Install();
  // Puts the real control back.
  static void Uninstall();
};
