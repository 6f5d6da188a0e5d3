// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTranslator>
#include <memory>
#include <utility>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/QtBridge.h"

namespace {

constexpr char kTranslationFolder[] = ":/i18n";

// The translators installed, for the run; they go before the application object does.
std::vector<std::unique_ptr<QTranslator>>* g_installed = nullptr;

// The name of the form whose layout `component` belongs to: itself, or the nearest form that
// owns it.
std::string LayoutContext(const TComponent& component) {
  for (const TComponent* c = &component; c; c = c->Owner()) {
    if (dynamic_cast<const TForm*>(c)) return c->Name();
  }
  return component.Name();
}

}  // namespace

void InstallTranslations(const QLocale& locale) {
  if (!g_installed) {
    g_installed = new std::vector<std::unique_ptr<QTranslator>>;
    qAddPostRoutine([] { delete std::exchange(g_installed, nullptr); });
  }
  for (const auto& translator : *g_installed) QCoreApplication::removeTranslator(translator.get());
  g_installed->clear();

  QSet<QString> domains;
  // By suffix, not by a name filter: a filter is a wildcard that Qt compiles as a regular
  // expression, which costs the start the regular-expression library.
  for (const QString& file : QDir(kTranslationFolder).entryList(QDir::Files)) {
    if (!file.endsWith(QLatin1String(".qm"))) continue;
    const QString base = QFileInfo(file).completeBaseName();
    const qsizetype cut = base.indexOf('_');
    if (cut > 0) domains.insert(base.left(cut));
  }
  for (const QString& domain : domains) {
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(locale, domain, "_", kTranslationFolder) &&
        QCoreApplication::installTranslator(translator.get())) {
      g_installed->push_back(std::move(translator));
    }
  }
}

QString LayoutText(const TComponent& component, const std::string& text) {
  const QString source = AnsiToQString(text);
  if (source.isEmpty()) return source;
  const std::string context = LayoutContext(component);
  return QCoreApplication::translate(context.c_str(), source.toUtf8().constData());
}
