// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry. The runtime has already initialised the units in link order (the Info
// unit's start-up initialised COM on this thread).
#include "app/Unit1.h"
#include "platform/vcl/Forms.h"

int main() {
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
