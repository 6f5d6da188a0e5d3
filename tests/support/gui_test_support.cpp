#include "gui_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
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

ErrorBoxRecorder::ErrorBoxRecorder() {
  SetErrorBox([this](const std::string& text) { messages_.push_back(text); });
}

ErrorBoxRecorder::~ErrorBoxRecorder() { SetErrorBox(nullptr); }

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kbx-test-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  path_ = made ? made : "";
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}
