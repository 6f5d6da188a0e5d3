// SPDX-License-Identifier: GPL-3.0-or-later
// The program's translations for one language while a test needs them; those of the test's own
// locale come back after.
#pragma once
#include <QLocale>

#include "platform/vcl/Translations.h"

class ScopedTranslations {
 public:
  explicit ScopedTranslations(const QLocale& locale) { InstallTranslations(locale); }
  ~ScopedTranslations() { InstallTranslations(QLocale()); }
  ScopedTranslations(const ScopedTranslations&) = delete;
  ScopedTranslations& operator=(const ScopedTranslations&) = delete;
};

inline QLocale Japanese() {
  return QLocale(QLocale::Japanese, QLocale::Japan);
}
inline QLocale English() {
  return QLocale(QLocale::English, QLocale::UnitedStates);
}
