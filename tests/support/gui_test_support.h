// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for widget and player tests.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_files.h"

// Runs the event loop until `condition` holds or `timeout` passes; returns the condition.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Answers the next open-file dialog as a user would: chooses `path`, or cancels when it is empty.
void AnswerOpenDialog(const std::string& path);

// Collects what the default error box would show, for the lifetime of the recorder.
class ErrorBoxRecorder {
 public:
  ErrorBoxRecorder();
  ~ErrorBoxRecorder();
  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};
