// SPDX-License-Identifier: GPL-3.0-or-later
// TInfoForm: the information dialog. Its stored layout (Info.dfm) holds every control; the form
// fills itself in FormCreate, refreshes its figures on Timer1 and answers its link labels.
#pragma once
#include <string>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

class TInfoForm : public TForm {
 public:
  TPanel* PnlBack = nullptr;
  TImage* AppIcon = nullptr;
  TLabel* LblExeName = nullptr;
  TLabel* lblComment = nullptr;
  TLabel* LblOsVersion = nullptr;
  TLabel* LblPhys = nullptr;
  TLabel* LblExeVersion = nullptr;
  TLabel* lblURL = nullptr;
  TLabel* lblMail = nullptr;
  TLabel* LblLaunchOnStartup = nullptr;
  TLabel* LblOpenStartup = nullptr;
  TLabel* LblLaunchOnDesktop = nullptr;
  TLabel* LblOpenFolderIn = nullptr;
  TLabel* LblLaunchOnSendTo = nullptr;
  TLabel* LblOpenSendTo = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* LblFileDescription = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* LblPageFile = nullptr;
  TLabel* LblVirtual = nullptr;
  TLabel* LblWorkingSetSize = nullptr;
  TLabel* LblPageFaultCount = nullptr;
  TLabel* LblPagefileUsage = nullptr;
  TLabel* LblPagedPoolUsage = nullptr;
  TLabel* LblNonPagedPoolUsage = nullptr;
  TTimer* Timer1 = nullptr;
  TLabel* LblProcessTime = nullptr;

  explicit TInfoForm(TComponent* AOwner);
  ~TInfoForm() override;

  // Bindable by the stored layout (InfoForm.cpp, InfoStatus.cpp, InfoLinks.cpp).
  void FormCreate(TObject* Sender);
  void lblURLClick(TObject* Sender);
  void lblMailClick(TObject* Sender);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void FormPaint(TObject* Sender);
  void LblExeNameClick(TObject* Sender);
  void LblLaunchOnStartupClick(TObject* Sender);
  void LblOpenStartupClick(TObject* Sender);
  void FormShow(TObject* Sender);
  void Label1Click(TObject* Sender);
  void UpdateStatus();
  void Timer1Timer(TObject* Sender);

 protected:
  void Publish(TPublished& published) override;

 private:
  void UpdateCaption();
  void CenterOnWorkArea();
  void WMEraseBkgnd(TMessage& Message);
};
