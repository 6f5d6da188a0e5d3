// SPDX-License-Identifier: GPL-3.0-or-later
// The program's translations for one language while a test needs them; the English ones, which
// the tests read otherwise (gui_test_main.cpp), come back after.
#pragma once
#include <QLocale>

#include "platform/vcl/Translations.h"

inline QLocale Japanese() {
  return QLocale(QLocale::Japanese, QLocale::Japan);
}
inline QLocale English() {
  return QLocale(QLocale::English, QLocale::UnitedStates);
}

class ScopedTranslations {
 public:
  explicit ScopedTranslations(const QLocale& locale) { InstallTranslations(locale); }
  ~ScopedTranslations() { InstallTranslations(English()); }
  ScopedTranslations(const ScopedTranslations&) = delete;
  ScopedTranslations& operator=(const ScopedTranslations&) = delete;
};
