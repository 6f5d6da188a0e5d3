// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/Info.h"

#include <memory>

#include "info/InfoForm.h"
#include "platform/com/com.h"

namespace {

// The unit's start-up and shutdown: COM for the GUI thread, once per run, whether or not the
// dialog is ever opened.
struct InfoUnit {
  InfoUnit() { CoInitialize(nullptr); }
  ~InfoUnit() { CoUninitialize(); }
};
const InfoUnit g_infoUnit;

}  // namespace

// Created owned by the application, shown modally and destroyed on every way out.
void ShowInfoDialog() {
  std::unique_ptr<TInfoForm> dialog(new TInfoForm(Application));
  dialog->ShowModal();
}
