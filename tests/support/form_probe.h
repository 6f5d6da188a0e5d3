// SPDX-License-Identifier: GPL-3.0-or-later
// A form seen from outside, as tests and benchmarks need it: the player control among the
// components it owns, and the moment a size change has reached the form's own handler.
#pragma once
#include "platform/vcl/Forms.h"
#include "platform/wmp/WindowsMediaPlayer.h"

// The player control that `owner` owns; null when it has none.
inline TWindowsMediaPlayer* PlayerOf(const TComponent& owner) {
  for (int i = 0; i < owner.ComponentCount(); ++i) {
    if (auto* player = dynamic_cast<TWindowsMediaPlayer*>(owner.Components(i))) return player;
  }
  return nullptr;
}

// Counts the form's resize events while it lives, each once the form's own OnResize handler
// (the program's) has run; puts that handler back when it goes.
class ResizeWatch {
 public:
  explicit ResizeWatch(TForm& form) : form_(form), own_(form.OnResize) {
    form_.OnResize = [this](TObject* sender) {
      if (own_) own_(sender);
      ++count_;
    };
  }
  ~ResizeWatch() { form_.OnResize = own_; }
  ResizeWatch(const ResizeWatch&) = delete;
  ResizeWatch& operator=(const ResizeWatch&) = delete;

  int Count() const { return count_; }

 private:
  TForm& form_;
  TNotifyEvent own_;
  int count_ = 0;
};
