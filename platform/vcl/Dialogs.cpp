#include "platform/vcl/Dialogs.h"

#include <QApplication>
#include <QFileDialog>

#include "platform/vcl/QtBridge.h"
#include "platform/win32/codepage.h"
#include "platform/win32/paths.h"

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenDialog::Execute() {
  // Qt's own dialog: the same on every desktop, and drivable from the keyboard.
  QFileDialog dialog(QApplication::activeWindow(), AnsiToQString(FTitle));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!FFilter.empty()) dialog.setNameFilter(AnsiToQString(FFilter));
  if (!FInitialDir.empty()) {
    if (auto dir = WindowsToLinuxPath(FInitialDir)) dialog.setDirectory(QString::fromStdString(*dir));
  }
  dialog.setObjectName("OpenDialog");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  auto path = LinuxToWindowsPath(dialog.selectedFiles().first().toStdString());
  if (!path) return false;
  FFileName = *path;
  return true;
}

bool TOpenDialog::SetStoredProperty(const std::string& name, const TStoredValue& value) {
  if (value.kind == TStoredValue::Kind::String) {
    if (name == "FileName") return FFileName = value.text, true;
    if (name == "Title") return FTitle = value.text, true;
    if (name == "Filter") return FFilter = value.text, true;
    if (name == "InitialDir") return FInitialDir = value.text, true;
    if (name == "DefaultExt") return FDefaultExt = value.text, true;
  }
  // Non-visual components keep a designer position; it has no effect at run time.
  if ((name == "Left" || name == "Top") && value.kind == TStoredValue::Kind::Integer) return true;
  return TComponent::SetStoredProperty(name, value);
}
