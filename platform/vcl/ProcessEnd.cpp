// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/ProcessEnd.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/host/emergency.h"
#include "platform/vcl/X11Window.h"

namespace {

// A signal, or a display lost on another thread, becomes one byte in a pipe, which Drain reads on
// the GUI thread, where ending the program is allowed. A guard arms this while it lives; the pipe
// itself is made once and stays.
constexpr char kSignalled = 's';
constexpr char kDisplayLost = 'x';

int g_pipe[2] = {-1, -1};  // written by the signal handler and other threads, read by the GUI's
std::atomic<bool> g_inLoop{false};
pthread_t g_guiThread{};

void Wake(char why) {
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &why, 1);
}

void OnSignal(int) {
  // write() may change errno, and the signal may have interrupted code that is about to read it.
  const int saved = errno;
  Wake(kSignalled);
  errno = saved;
}

// exit() called while the loop runs: Qt's own end when its X connection breaks.
void OnExitInLoop() {
  if (!g_inLoop.load()) return;
  // The GUI thread cannot wait here for its own loop to read the pipe, so it ends the process
  // directly; another thread hands the end over and waits.
  if (pthread_equal(pthread_self(), g_guiThread)) kbx::host::EndProcessNow(1);
  Wake(kDisplayLost);
  kbx::host::AwaitProcessEnd(1);
}

void Catch(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND restores the default action at the first delivery, separately for SIGTERM and
  // SIGINT, so a repeat of the same signal kills the process.
  action.sa_flags = handler == SIG_DFL ? 0 : SA_RESTART | SA_RESETHAND;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void Drain() {
  char bytes[64];
  bool signalled = false, lost = false;
  ssize_t n;
  // The pipe is non-blocking, so read() returns -1 once it is empty instead of stalling the loop.
  while ((n = read(g_pipe[0], bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      signalled |= bytes[i] == kSignalled;
      lost |= bytes[i] == kDisplayLost;
    }
  }
  if (lost) kbx::host::EndProcessNow(1);
  if (signalled) QCoreApplication::quit();
}

}  // namespace

ProcessEndGuard::ProcessEndGuard() {
  static const bool installed = [] {
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    std::atexit(OnExitInLoop);
    return true;
  }();
  if (!installed || !QCoreApplication::instance()) return;
  g_guiThread = pthread_self();
  notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), &Drain);
  Catch(OnSignal);
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 && x11->display()) x11::EndProcessOnDisplayLoss(g_pipe[1]);
  // Set after g_guiThread, so that a thread that sees true also sees the right thread id.
  g_inLoop = true;
}

ProcessEndGuard::~ProcessEndGuard() {
  g_inLoop = false;
  if (!notifier_) return;
  // Handlers go before the notifier, so that no later signal is swallowed by a pipe nobody reads.
  Catch(SIG_DFL);
  notifier_.reset();
}
