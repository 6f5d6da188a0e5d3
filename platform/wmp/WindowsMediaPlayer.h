// SPDX-License-Identifier: GPL-3.0-or-later
// TWindowsMediaPlayer: the class library's host component for the media player control.
// Creating it creates the control through COM; a failure raises (EOleException; EAccessViolation
// when the creation succeeded without an object) and leaves no component behind. The control's
// window is hosted in place inside the component's parent and follows its bounds, alignment and
// visibility; taken off its parent, the control keeps its state. Destroying the component shuts
// the control down and releases it.
//
// As every Linux player does, the component takes files dropped anywhere on the window it sits
// in (a uri-list from a file manager): the first local file that is not a folder becomes its
// URL, as a file chosen in the open dialog does, and a name the Windows view cannot hold is
// reported as the open dialog reports it. A drag that offers no such file is refused.
#pragma once
#include <functional>
#include <memory>

#include "platform/com/comptr.h"
#include "platform/com/widestring.h"
#include "platform/vcl/Controls.h"
#include "platform/wmp/WMPLib.h"

using TWindowsMediaPlayerClick =
    std::function<void(TObject* Sender, SHORT nButton, SHORT nShiftState, LONG fX, LONG fY)>;

class TWindowsMediaPlayer : public TControl {
 public:
  explicit TWindowsMediaPlayer(TComponent* AOwner);
  ~TWindowsMediaPlayer() override;

  void SetParent(TWinControl* parent) override;

  // The control's default interface; empty when the control lacks it.
  ComPtr<IWMPCore> DefaultInterface() const { return FDefaultInterface; }

  // The media address, through dispatch id 1; raises when the control fails the call.
  WideString URL() const;
  void SetURL(const WideString& url);

  // The control's click, with its button, shift state and position.
  TWindowsMediaPlayerClick OnClick;

 private:
  class EventSink;
  class DropTarget;
  void Connect();
  void Disconnect();

  ComPtr<IUnknown> FControl;
  ComPtr<IDispatch> FDispatch;
  ComPtr<IWMPCore> FDefaultInterface;
  ComPtr<IHostedControl> FHosted;
  ComPtr<IConnectionPoint> FEvents;
  EventSink* FSink = nullptr;
  DWORD FCookie = 0;
  std::unique_ptr<DropTarget> FDrops;
};
