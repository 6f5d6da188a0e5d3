// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for widget and player tests.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_files.h"

class QWidget;

// How long a modal window that a test has told to close may stay up.
inline constexpr std::chrono::seconds kModalBound{30};

// Runs the event loop until `condition` holds or `timeout` passes; returns the condition.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Answers the next open-file dialog as a user would: chooses `path`, or cancels when it is empty.
// The test fails when no dialog comes up within WaitFor's time, and when the dialog is still up
// kModalBound after the answer (it is then closed by force, so that the test goes on).
void AnswerOpenDialog(const std::string& path);

// Bounds a modal show that a test is about to end: if `window` is still shown `bound` from now,
// the test fails with `what` and the window is closed by force, every modal window above it
// first, so that the show returns instead of hanging. Nothing happens once the window has gone.
void CloseIfStillShown(QWidget* window, const std::string& what,
                       std::chrono::milliseconds bound = kModalBound);

// Collects what the default error box would show, for the lifetime of the recorder.
class ErrorBoxRecorder {
 public:
  ErrorBoxRecorder();
  ~ErrorBoxRecorder();
  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};
