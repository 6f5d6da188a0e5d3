// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui_test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QThread>
#include <QTimer>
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

void AnswerOpenDialog(const std::string& path) {
  QTimer::singleShot(0, [path] {
    WaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); });
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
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
