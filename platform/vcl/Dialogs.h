// SPDX-License-Identifier: GPL-3.0-or-later
// The open-file dialog.
#pragma once
#include <string>

#include "platform/vcl/Classes.h"
#include "platform/winbase/sysutils.h"

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* AOwner);
  // Shows the dialog modally. True when the user chose a file: FileName is then its full path
  // in the Windows view. False on cancel. A chosen file that has no Windows form raises.
  bool Execute();
  const std::string& FileName() const { return FFileName; }
  bool SetStoredProperty(const std::string& name, const TStoredValue& value) override;

 private:
  std::string FFileName;
  std::string FTitle;
  std::string FFilter;
  std::string FInitialDir;
  std::string FDefaultExt;
};
