// SPDX-License-Identifier: GPL-3.0-or-later
// Switches the layer's ANSI code page for one scope.
#pragma once
#include "platform/winbase/codepage.h"

class ScopedCodePage {
 public:
  explicit ScopedCodePage(UINT codePage) : saved_(GetACP()) { SetAnsiCodePage(codePage); }
  ~ScopedCodePage() { SetAnsiCodePage(saved_); }
  ScopedCodePage(const ScopedCodePage&) = delete;
  ScopedCodePage& operator=(const ScopedCodePage&) = delete;

 private:
  UINT saved_;
};
