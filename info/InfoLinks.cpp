// SPDX-License-Identifier: GPL-3.0-or-later
// The shell links of the Info unit and the six link handlers of TInfoForm.
#include "info/InfoLinks.h"

#include <cstring>
#include <memory>

#include "info/InfoForm.h"
#include "platform/com/com.h"
#include "platform/com/comptr.h"
#include "platform/com/olecheck.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/filenames.h"
#include "platform/win32/module.h"
#include "platform/win32/shell.h"
#include "platform/win32/shelllink.h"
#include "platform/winbase/codepage.h"
#include "platform/winbase/strings.h"

namespace {

// The executable's full path, read afresh at each use.
std::string ExecutablePath() {
  return ExecutableFileName();
}

// The owner of the shell's windows: the main form's window.
HWND MainWindowHandle() {
  TForm* mainForm = Application ? Application->MainForm() : nullptr;
  return mainForm ? mainForm->Handle() : nullptr;
}

// The application object's own window.
HWND ApplicationHandle() {
  return Application ? Application->Handle() : nullptr;
}

struct TaskMemFree {
  void operator()(void* memory) const { CoTaskMemFree(memory); }
};

}  // namespace

void ShellOpen(const std::string& target, const std::string& parameters) {
  try {
    const std::string directory = ExtractFilePath(target);
    ShellExecuteA(MainWindowHandle(), nullptr, target.c_str(), parameters.c_str(),
                  directory.c_str(), SW_SHOW);
  } catch (...) {
    // Opening is best effort: nothing is reported, nothing is raised.
  }
}

void ShowFileProperties(const std::string& file) {
  SHELLEXECUTEINFOA info;
  std::memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.hwnd = MainWindowHandle();
  info.lpVerb = "properties";
  info.lpFile = file.c_str();
  ShellExecuteExA(&info);
}

std::string GetSpecialFolder(int csidl) {
  PIDLIST_ABSOLUTE received = nullptr;
  SHGetSpecialFolderLocation(ApplicationHandle(), csidl, &received);
  const std::unique_ptr<ITEMIDLIST, TaskMemFree> pidl(received);
  // A failed lookup leaves the buffer empty: no folder rather than a guessed one.
  char path[MAX_PATH + 1] = {};
  SHGetPathFromIDListA(pidl.get(), path);
  return std::string(path, strnlen(path, sizeof path));
}

std::string GetStartupFolder() {
  return GetSpecialFolder(CSIDL_STARTUP);
}
std::string GetSendToFolder() {
  return GetSpecialFolder(CSIDL_SENDTO);
}
std::string GetDesktopFolder() {
  return GetSpecialFolder(CSIDL_DESKTOP);
}

void CreateShortcut(const std::string& target, const std::string& folder, const std::string& name) {
  ComPtr<IUnknown> object;
  OleCheck(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                            IID_IUnknown, object.ReceiveVoid()));
  const ComPtr<IShellLinkA> link = object.Cast<IShellLinkA>();
  const ComPtr<IPersistFile> file = link.Cast<IPersistFile>();
  // The property calls' results are not examined: Save reports what matters.
  link->SetArguments("/starup");
  link->SetPath(target.c_str());
  link->SetWorkingDirectory(ExtractFileDir(target).c_str());
  const std::string fileName =
      Format("%s\\%s.lnk", ExcludeTrailingBackslash(folder).c_str(), name.c_str());
  const std::u16string wideName = AnsiToWide(fileName);
  OleCheck(file->Save(wideName.c_str(), FALSE));
}

void TInfoForm::lblURLClick(TObject*) {
  ShellOpen(lblURL->Caption(), "");
}

void TInfoForm::Label1Click(TObject* Sender) {
  if (auto* label = dynamic_cast<TLabel*>(Sender)) ShellOpen(label->Hint(), "");
}

void TInfoForm::lblMailClick(TObject*) {
  const std::string mail = Format("MailTo:%s?subject=from [%s] user", lblMail->Caption().c_str(),
                                  ExtractFileName(ExecutablePath()).c_str());
  ShellOpen(mail, "");
}

void TInfoForm::LblExeNameClick(TObject*) {
  ShowFileProperties(ExecutablePath());
}

void TInfoForm::LblLaunchOnStartupClick(TObject* Sender) {
  std::string (*folderOf)() = nullptr;
  if (!Sender) return;
  if (Sender == LblLaunchOnStartup)
    folderOf = &GetStartupFolder;
  else if (Sender == LblLaunchOnDesktop)
    folderOf = &GetDesktopFolder;
  else if (Sender == LblLaunchOnSendTo)
    folderOf = &GetSendToFolder;
  else
    return;
  const std::string name = ExtractFileNameWithoutExt(ExtractFileName(ExecutablePath()));
  const std::string target = ExecutablePath();
  const std::string folder = folderOf();
  CreateShortcut(target, folder, name);
}

void TInfoForm::LblOpenStartupClick(TObject* Sender) {
  if (!Sender) return;
  if (Sender == LblOpenStartup)
    ShellOpen(GetStartupFolder(), "");
  else if (Sender == LblOpenFolderIn)
    ShellOpen(ExtractFilePath(ExecutablePath()), "");
  else if (Sender == LblOpenSendTo)
    ShellOpen(GetSendToFolder(), "");
}
