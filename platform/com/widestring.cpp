// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/widestring.h"

#include "platform/winbase/codepage.h"

// Converts between ANSI code-page bytes and an owned BSTR through the codepage helpers.
WideString WideString::FromAnsi(std::string_view ansi) {
  return WideString(AnsiToWide(ansi));
}

std::string WideString::ToAnsi() const {
  return WideToAnsi(View());
}
