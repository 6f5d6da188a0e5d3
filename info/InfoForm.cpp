// SPDX-License-Identifier: GPL-3.0-or-later
// The information dialog: its creation, caption, placement, painting and keys.
#include "info/InfoForm.h"

#include "info/Info.h"
#include "platform/win32/filenames.h"
#include "platform/win32/module.h"
#include "platform/win32/winuser.h"
#include "platform/winbase/strings.h"

TInfoForm::TInfoForm(TComponent* AOwner) : TForm(AOwner) {
  BindMessage(WM_ERASEBKGND, [this](TMessage& message) { WMEraseBkgnd(message); });
  InitializeForm(":/info/Info.dfm");
}

TInfoForm::~TInfoForm() {
  BeforeDestruction();
}

void TInfoForm::Publish(TPublished& p) {
  p.Field("PnlBack", PnlBack);
  p.Field("AppIcon", AppIcon);
  p.Field("LblExeName", LblExeName);
  p.Field("lblComment", lblComment);
  p.Field("LblOsVersion", LblOsVersion);
  p.Field("LblPhys", LblPhys);
  p.Field("LblExeVersion", LblExeVersion);
  p.Field("lblURL", lblURL);
  p.Field("lblMail", lblMail);
  p.Field("LblLaunchOnStartup", LblLaunchOnStartup);
  p.Field("LblOpenStartup", LblOpenStartup);
  p.Field("LblLaunchOnDesktop", LblLaunchOnDesktop);
  p.Field("LblOpenFolderIn", LblOpenFolderIn);
  p.Field("LblLaunchOnSendTo", LblLaunchOnSendTo);
  p.Field("LblOpenSendTo", LblOpenSendTo);
  p.Field("Label1", Label1);
  p.Field("LblFileDescription", LblFileDescription);
  p.Field("Label2", Label2);
  p.Field("Label3", Label3);
  p.Field("LblPageFile", LblPageFile);
  p.Field("LblVirtual", LblVirtual);
  p.Field("LblWorkingSetSize", LblWorkingSetSize);
  p.Field("LblPageFaultCount", LblPageFaultCount);
  p.Field("LblPagefileUsage", LblPagefileUsage);
  p.Field("LblPagedPoolUsage", LblPagedPoolUsage);
  p.Field("LblNonPagedPoolUsage", LblNonPagedPoolUsage);
  p.Field("Timer1", Timer1);
  p.Field("LblProcessTime", LblProcessTime);

  auto notify = [this](void (TInfoForm::*handler)(TObject*)) {
    return TNotifyEvent([this, handler](TObject* sender) { (this->*handler)(sender); });
  };
  p.Method("FormCreate", notify(&TInfoForm::FormCreate));
  p.Method("lblURLClick", notify(&TInfoForm::lblURLClick));
  p.Method("lblMailClick", notify(&TInfoForm::lblMailClick));
  p.Method("FormKeyDown", TKeyEvent([this](TObject* sender, WORD& key, TShiftState shift) {
             FormKeyDown(sender, key, shift);
           }));
  p.Method("FormPaint", notify(&TInfoForm::FormPaint));
  p.Method("LblExeNameClick", notify(&TInfoForm::LblExeNameClick));
  p.Method("LblLaunchOnStartupClick", notify(&TInfoForm::LblLaunchOnStartupClick));
  p.Method("LblOpenStartupClick", notify(&TInfoForm::LblOpenStartupClick));
  p.Method("FormShow", notify(&TInfoForm::FormShow));
  p.Method("Label1Click", notify(&TInfoForm::Label1Click));
  p.Method("Timer1Timer", notify(&TInfoForm::Timer1Timer));
}

void TInfoForm::FormCreate(TObject*) {
  UpdateCaption();
  LblFileDescription->SetCaption(GetVersionInfoValue("FileDescription", ExecutableFileName()));
  LblExeName->SetCaption(ExtractFileName(ExecutableFileName()));
  AppIcon->SetIcon(*Application->Icon());
  UpdateStatus();
  std::string system = GetWindowsDescription();
  if (auto at = system.find("Microsoft "); at != std::string::npos) system.erase(at, 10);
  LblOsVersion->SetCaption(system);
  LblExeVersion->SetCaption(
      Format("Ver.%s", GetVersionInfoValue("FileVersion", ExecutableFileName()).c_str()));
  PnlBack->SetAutoSize(true);
  SetAutoSize(true);
  CenterOnWorkArea();
}

void TInfoForm::UpdateCaption() {
  std::string version =
      Format("Ver.%s", GetVersionInfoValue("FileVersion", ExecutableFileName()).c_str());
  SetCaption(Application->Title() + " " + version + " - " + Name());
}

// Centred on the desktop's work area. The work area's own corner is added, so that a panel on
// the left or at the top does not push the dialog off the centre or under the panel.
void TInfoForm::CenterOnWorkArea() {
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  SetLeft(area.left + (area.right - area.left - Width()) / 2);
  SetTop(area.top + (area.bottom - area.top - Height()) / 2);
}

void TInfoForm::FormShow(TObject*) {
  ShowWindow(Application->Handle(), SW_HIDE);
}

void TInfoForm::FormPaint(TObject*) {
  TColor saved = Canvas()->Brush()->Color();
  Canvas()->Brush()->SetColor(clBlack);
  Canvas()->Rectangle(Left(), Top(), Left() + Width(), Top() + Height());
  Canvas()->Brush()->SetColor(saved);
}

void TInfoForm::FormKeyDown(TObject*, WORD&, TShiftState) {
  Close();
}

// Nothing is erased: the form's surface is painted by FormPaint alone.
void TInfoForm::WMEraseBkgnd(TMessage&) {}
