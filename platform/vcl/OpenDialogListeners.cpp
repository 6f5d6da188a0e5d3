// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/OpenDialogListeners.h"

#include <vector>

namespace {

// Keeps the callbacks in one function-local list, built on first use, and runs them synchronously
// in the order they were added.
std::vector<std::function<void()>>& Listeners() {
  static std::vector<std::function<void()>> listeners;
  return listeners;
}

}  // namespace

void AddOpenDialogListener(std::function<void()> listener) {
  Listeners().push_back(std::move(listener));
}

void NotifyOpenDialogListeners() {
  for (const auto& listener : Listeners()) listener();
}
