// The open-file dialog.
#pragma once
#include <string>

#include "platform/vcl/Classes.h"

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* AOwner);
  // Shows the dialog modally. True when the user chose a file: FileName is then its full path
  // in the Windows view. False on cancel, or when the chosen path has no Windows form.
  bool Execute();
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& name) { FFileName = name; }
  bool SetStoredProperty(const std::string& name, const TStoredValue& value) override;

 private:
  std::string FFileName;
  std::string FTitle;
  std::string FFilter;
  std::string FInitialDir;
  std::string FDefaultExt;
};
