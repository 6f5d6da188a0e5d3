// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/localeinfo.h"

#include <cstring>
#include <string>

#include "platform/host/host.h"
#include "platform/winbase/codepage.h"
#include "platform/winbase/errors.h"

// Answers the two separator queries from the host's current values, checking the arguments first,
// then the setting, then the buffer size, so an unknown setting fails even when only the size is
// asked for.
int GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData) {
  if ((Locale != LOCALE_USER_DEFAULT && Locale != LOCALE_SYSTEM_DEFAULT) || cchData < 0 ||
      (cchData > 0 && lpLCData == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto& host = kbx::host::CurrentHost();
  std::string utf8;
  switch (LCType & ~LOCALE_NOUSEROVERRIDE) {
    case LOCALE_STHOUSAND:
      utf8 = host.ThousandsSeparator();
      break;
    case LOCALE_SDECIMAL:
      utf8 = host.DecimalSeparator();
      break;
    default:
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
  }
  const std::string text = Utf8ToAnsi(utf8);
  // Measured after the conversion, since a character of several UTF-8 bytes can shrink to one; a
  // separator "," needs 2.
  const int needed = static_cast<int>(text.size()) + 1;
  if (cchData == 0) return needed;
  if (cchData < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpLCData, text.c_str(), text.size() + 1);
  return needed;
}
