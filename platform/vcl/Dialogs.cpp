// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPixmapCache>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host.h"
#include "platform/vcl/OpenDialogListeners.h"
#include "platform/vcl/PortalFileChooser.h"
#include "platform/vcl/QtBridge.h"
#include "platform/vcl/StoredProperties.h"
#include "platform/win32/paths.h"
#include "platform/winbase/codepage.h"
#include "platform/winbase/errors.h"

namespace {

// A filter as the layout writes it, "Name|*.a;*.b|Other|*.*", as named lists of patterns. A text
// without "|" is one list of patterns, named after itself.
std::vector<std::pair<QString, QStringList>> FilterLists(const QString& filter) {
  std::vector<std::pair<QString, QStringList>> lists;
  if (filter.isEmpty()) return lists;
  const QStringList parts = filter.split(QLatin1Char('|'));
  if (parts.size() == 1) {
    lists.emplace_back(filter, filter.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    return lists;
  }
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    lists.emplace_back(parts[i], parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts));
  }
  return lists;
}

// KESTRELBOX_FILE_DIALOG=qt keeps to Qt's own dialog even where the desktop has a chooser.
bool DesktopChooserWanted() {
  const auto wanted = kbx::host::CurrentHost().EnvironmentValue("KESTRELBOX_FILE_DIALOG");
  return !wanted || *wanted != "qt";
}

}  // namespace

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenDialog::Execute() {
  std::optional<std::string> startDir;
  if (!FInitialDir.empty()) startDir = WindowsToLinuxPath(FInitialDir);
  NotifyOpenDialogListeners();
  // The desktop's own chooser where its portal answers.
  if (DesktopChooserWanted()) {
    PortalFileRequest request;
    request.parent = QApplication::activeWindow();
    request.title = FTitle.empty() ? QFileDialog::tr("Open") : AnsiToQString(FTitle);
    // Qt's dialog starts in the working folder too.
    request.folder = startDir ? QString::fromStdString(*startDir) : QDir::currentPath();
    request.filters = FilterLists(AnsiToQString(FFilter));
    const PortalChoice choice = ChooseFileThroughPortal(request);
    if (choice.outcome == PortalOutcome::kCancelled) return false;
    if (choice.outcome == PortalOutcome::kChosen) {
      FFileName = ChosenFileWindowsPath(choice.path);
      return true;
    }
  }
  // Qt's own dialog: the same on every desktop, and drivable from the keyboard.
  QFileDialog dialog(QApplication::activeWindow(), AnsiToQString(FTitle));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!FFilter.empty()) dialog.setNameFilter(AnsiToQString(FFilter));
  if (startDir) dialog.setDirectory(QString::fromStdString(*startDir));
  dialog.setObjectName("OpenDialog");
  const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  const QString chosen = accepted ? dialog.selectedFiles().first() : QString();
  // Every dialog makes its icons anew, and the pixmaps drawn of them stay in Qt's pixmap cache
  // under keys nothing will ask for again: they go with the dialog.
  QPixmapCache::clear();
  if (!accepted) return false;
  FFileName = ChosenFileWindowsPath(chosen);
  return true;
}

bool TOpenDialog::SetStoredProperty(const std::string& name, const TStoredValue& value) {
  using namespace stored;
  using C = TOpenDialog;
  using S = const std::string&;
  static const TPropertyTable<C> properties = {
      {"FileName", Property<C>(Text, [](C& c, S v) { c.FFileName = v; })},
      {"Title", Property<C>(Text, [](C& c, S v) { c.FTitle = v; })},
      {"Filter", Property<C>(Text, [](C& c, S v) { c.FFilter = v; })},
      {"InitialDir", Property<C>(Text, [](C& c, S v) { c.FInitialDir = v; })},
      {"DefaultExt", Property<C>(Text, [](C& c, S v) { c.FDefaultExt = v; })},
      // A non-visual component keeps a designer position; it has no effect at run time.
      {"Left", Ignored<C>()},
      {"Top", Ignored<C>()},
  };
  return properties.Set(*this, name, value) || TComponent::SetStoredProperty(name, value);
}
