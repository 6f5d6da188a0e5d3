// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "info/Info.h"
#include "platform/com/olecheck.h"

TForm1* Form1 = nullptr;

namespace {

// The caption as a 32-bit integer; text that does not read as one counts as 0.
long long CaptionNumber(const std::string& caption) {
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(caption.c_str(), &end, 10);
  if (caption.empty() || *end != '\0' || errno == ERANGE || value > INT32_MAX ||
      value < INT32_MIN) {
    return 0;
  }
  return value;
}

}  // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
  BindMessage(WM_EXITSIZEMOVE, [this](TMessage& message) { WMExitSizeMove(message); });
  InitializeForm(":/app/Unit1.dfm");
}

void TForm1::Publish(TPublished& p) {
  p.Field("OpenDialog1", OpenDialog1);
  p.Field("Panel1", Panel1);
  p.Field("Panel2", Panel2);
  p.Field("Button1", Button1);
  p.Field("Button2", Button2);
  p.Field("Button3", Button3);
  p.Field("Button4", Button4);
  p.Field("Button5", Button5);
  p.Field("Button6", Button6);
  p.Method("FormCreate", TNotifyEvent([this](TObject* s) { FormCreate(s); }));
  p.Method("FormDestroy", TNotifyEvent([this](TObject* s) { FormDestroy(s); }));
  p.Method("FormResize", TNotifyEvent([this](TObject* s) { FormResize(s); }));
  p.Method("FormShow", TNotifyEvent([this](TObject* s) { FormShow(s); }));
  p.Method("Button1Click", TNotifyEvent([this](TObject* s) { Button1Click(s); }));
  p.Method("Button2Click", TNotifyEvent([this](TObject* s) { Button2Click(s); }));
  p.Method("Button3Click", TNotifyEvent([this](TObject* s) { Button3Click(s); }));
  p.Method("PlayerClick",
           TWindowsMediaPlayerClick([this](TObject* s, SHORT b, SHORT sh, LONG x, LONG y) {
             PlayerClick(s, b, sh, x, y);
           }));
}

void TForm1::FormCreate(TObject*) {
  FPlayer = nullptr;
}

void TForm1::FormDestroy(TObject*) {
  delete FPlayer;
  FPlayer = nullptr;
}

void TForm1::FormShow(TObject*) {
  RebuildPlayer();
}

void TForm1::FormResize(TObject*) {
  FResized = true;
}

void TForm1::Button1Click(TObject*) {
  if (OpenDialog1->Execute()) SetAddress(OpenDialog1->FileName());
}

void TForm1::PlayerClick(TObject*, SHORT, SHORT, LONG, LONG) {}

void TForm1::Button2Click(TObject*) {
  ShowInfoDialog();
}

void TForm1::Button3Click(TObject* Sender) {
  SeekBy(static_cast<TComponent*>(Sender)->Tag());
}

void TForm1::SetAddress(const std::string& path) {
  if (!FPlayer) return;  // no player after a failed creation: nothing to give the file to
  FPlayer->SetURL(WideString::FromAnsi(path));
}

void TForm1::SeekBy(int offset) {
  if (!FPlayer) return;
  ComPtr<IWMPCore> core = FPlayer->DefaultInterface();
  if (!core) return;
  ComPtr<IWMPMedia> media;
  OleCheck(core->get_currentMedia(media.Receive()));
  if (!media) return;
  ComPtr<IWMPControls> controls;
  OleCheck(core->get_controls(controls.Receive()));
  double position = 0;
  OleCheck(controls->get_currentPosition(&position));
  OleCheck(core->get_controls(controls.Receive()));
  OleCheck(controls->put_currentPosition(position + static_cast<double>(offset)));
}

void TForm1::CreatePlayer() {
  if (FPlayer) return;
  FPlayer = new TWindowsMediaPlayer(this);
  FPlayer->SetAlign(alClient);
  FPlayer->SetParent(Panel2);
  ComPtr<IWMPCore> core = FPlayer->DefaultInterface();
  if (core) {
    ComPtr<IWMPPlayer4> player4;
    core->QueryInterface(IID_IWMPPlayer4, player4.ReceiveVoid());  // missing: no stretch setting
    if (player4) {
      VARIANT stretch;
      stretch.vt = VT_BOOL;
      stretch.boolVal = VARIANT_TRUE;
      DispatchPropertyPut(player4.Get(), DISPID_WMPOCX_STRETCHTOFIT, stretch);
    }
  }
  FPlayer->OnClick = [this](TObject* s, SHORT b, SHORT sh, LONG x, LONG y) {
    PlayerClick(s, b, sh, x, y);
  };
}

void TForm1::RebuildPlayer() {
  std::string address;
  LONG volume = -1;
  double position = 0;
  if (FPlayer) {
    address = FPlayer->URL().ToAnsi();
    ComPtr<IWMPCore> core = FPlayer->DefaultInterface();
    if (!core) throw EIntfCastError();
    ComPtr<IWMPSettings> settings;
    OleCheck(core->get_settings(settings.Receive()));
    OleCheck(settings->get_volume(&volume));
    ComPtr<IWMPMedia> media;
    OleCheck(core->get_currentMedia(media.Receive()));
    if (media) {
      ComPtr<IWMPControls> controls;
      OleCheck(core->get_controls(controls.Receive()));
      OleCheck(controls->get_currentPosition(&position));
    }
    FPlayer->Hide();
  }
  delete FPlayer;
  FPlayer = nullptr;

  CreatePlayer();
  FPlayer->SetURL(WideString::FromAnsi(address));
  ComPtr<IWMPCore> core = FPlayer->DefaultInterface();
  if (!core && (volume != -1 || position > 0)) throw EIntfCastError();
  if (volume != -1) {
    ComPtr<IWMPSettings> settings;
    OleCheck(core->get_settings(settings.Receive()));
    OleCheck(settings->put_volume(volume));
  }
  if (position > 0) {
    ComPtr<IWMPControls> controls;
    OleCheck(core->get_controls(controls.Receive()));
    OleCheck(controls->put_currentPosition(position));
  }
  FPlayer->Show();

  SetCaption(std::to_string(CaptionNumber(Caption()) + 1));
  FResized = false;
}

void TForm1::WMExitSizeMove(TMessage& Message) {
  if (FResized) RebuildPlayer();
  Inherited(Message);
}
