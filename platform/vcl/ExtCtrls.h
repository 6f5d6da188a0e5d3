// SPDX-License-Identifier: GPL-3.0-or-later
// Panels, images and the window timer.
#pragma once
#include <algorithm>
#include <memory>

#include "platform/vcl/Controls.h"

// Holds the state of bevelled panels, icons, icon images and periodic timers, while their drawing
// and Qt work sit in the implementation. A panel reports its border through the client-size
// overrides, so that layout keeps children inside it. An image takes its picture from an icon, and
// both timer setters lead to one private step that restarts the Qt timer.
enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* AOwner);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut bevel);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut bevel);
  int BorderWidth() const override { return FBorderWidth; }
  void SetBorderWidth(int width);
  // The border counts on both sides and the result stops at zero: width 185 with border 5 gives
  // 175, with border 100 gives 0.
  int ClientWidth() const override { return std::max(0, Width() - 2 * FBorderWidth); }
  int ClientHeight() const override { return std::max(0, Height() - 2 * FBorderWidth); }
  bool SetStoredProperty(const std::string& name, const TStoredValue& value) override;

 protected:
  int ClientInset() const override { return FBorderWidth; }
  void ApplyCaption() override;
  void ApplyColor() override;

 private:
  // Painting reads the bevel fields directly.
  friend class PanelWidget;
  TBevelCut FBevelOuter = bvRaised;
  TBevelCut FBevelInner = bvNone;
  int FBorderWidth = 0;
};

// An icon: the application's, or one loaded from a file or resource.
class TIcon {
 public:
  TIcon();
  ~TIcon();
  // Loads the program's main icon, which the program embeds as the resources ":/mainicon/*".
  bool LoadMainIcon();
  void Assign(const TIcon& other);
  bool Empty() const;
  struct Private;
  // The icon keeps ownership; the pointer is valid only while the icon lives.
  Private* Data() const { return d.get(); }

 private:
  std::unique_ptr<Private> d;
};

class TImage : public TControl {
 public:
  explicit TImage(TComponent* AOwner);
  // Shows a copy of `icon`.
  void SetIcon(const TIcon& icon);
};

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned interval);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  // May be empty, in which case ticks pass unnoticed.
  TNotifyEvent OnTimer;
  bool SetStoredProperty(const std::string& name, const TStoredValue& value) override;

 private:
  void Update();
  struct Private;
  std::unique_ptr<Private> d;
  unsigned FInterval = 1000;
  bool FEnabled = true;
};
