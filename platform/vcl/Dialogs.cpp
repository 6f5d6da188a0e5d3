// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QPixmapCache>

#include "platform/vcl/OpenDialogListeners.h"
#include "platform/vcl/QtBridge.h"
#include "platform/vcl/StoredProperties.h"
#include "platform/win32/paths.h"
#include "platform/winbase/codepage.h"
#include "platform/winbase/errors.h"

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenDialog::Execute() {
  // Qt's own dialog: the same on every desktop, and drivable from the keyboard.
  QFileDialog dialog(QApplication::activeWindow(), AnsiToQString(FTitle));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!FFilter.empty()) dialog.setNameFilter(AnsiToQString(FFilter));
  if (!FInitialDir.empty()) {
    if (auto dir = WindowsToLinuxPath(FInitialDir))
      dialog.setDirectory(QString::fromStdString(*dir));
  }
  dialog.setObjectName("OpenDialog");
  NotifyOpenDialogListeners();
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
