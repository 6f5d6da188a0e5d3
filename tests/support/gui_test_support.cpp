// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "platform/vcl/ErrorBoundary.h"

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeout.count()) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

namespace {

// Closes the modal windows from the top down until `window` is hidden: a dialog is rejected
// (its own event loop returns), any other window is hidden (a form's modal show ends with it).
void CloseByForce(QWidget* window) {
  for (int i = 0; i < 16 && window->isVisible(); ++i) {
    QWidget* top = QApplication::activeModalWidget();
    if (!top) top = window;
    if (auto* dialog = qobject_cast<QDialog*>(top)) {
      dialog->done(QDialog::Rejected);
    } else {
      top->hide();
    }
  }
}

}  // namespace

void CloseIfStillShown(QWidget* window, const std::string& what, std::chrono::milliseconds bound) {
  if (!window) return;
  const int ms = static_cast<int>(bound.count());
  // The window is the timer's context: once it is destroyed, the check is dropped.
  QTimer::singleShot(ms, window, [window, what, ms] {
    if (!window->isVisible()) return;
    ADD_FAILURE() << what << ": still shown " << ms << " ms later; closed by force";
    CloseByForce(window);
  });
}

void AnswerOpenDialog(const std::string& path) {
  QTimer::singleShot(0, [path] {
    WaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); });
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      ADD_FAILURE() << "no open-file dialog came up to answer with \"" << path << "\"";
      return;
    }
    CloseIfStillShown(dialog, "the open-file dialog answered with \"" + path + "\"");
    if (path.empty()) {
      dialog->reject();
    } else {
      dialog->selectFile(QString::fromStdString(path));
      static_cast<QDialog*>(dialog)->accept();
    }
  });
}

ErrorBoxRecorder::ErrorBoxRecorder() {
  SetErrorBox([this](const std::string& text) { messages_.push_back(text); });
}

ErrorBoxRecorder::~ErrorBoxRecorder() {
  SetErrorBox(nullptr);
}
