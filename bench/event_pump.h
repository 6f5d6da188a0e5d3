// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmarks' event loop: turned until a condition holds (at most a bound), or for a while.
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>

template <typename Condition>
bool Pump(Condition condition, int timeoutMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

inline void PumpFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}
