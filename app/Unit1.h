// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: a button bar over the player area, and the host of the embedded player.
#pragma once
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/wmp/WindowsMediaPlayer.h"

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* AOwner);
  ~TForm1() override { BeforeDestruction(); }

  TOpenDialog* OpenDialog1 = nullptr;
  TPanel* Panel1 = nullptr;
  TPanel* Panel2 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;
  TButton* Button5 = nullptr;
  TButton* Button6 = nullptr;

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormResize(TObject* Sender);
  void FormShow(TObject* Sender);
  void Button1Click(TObject* Sender);
  void PlayerClick(TObject* Sender, SHORT nButton, SHORT nShiftState, LONG fX, LONG fY);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);

 protected:
  void Publish(TPublished& published) override;

 private:
  TWindowsMediaPlayer* FPlayer = nullptr;
  bool FResized = false;

  void CreatePlayer();
  void RebuildPlayer();
  void WMExitSizeMove(TMessage& Message);

  // The player host's two operations for the buttons.
  void SetAddress(const std::string& path);
  void SeekBy(int offset);
};

extern TForm1* Form1;
