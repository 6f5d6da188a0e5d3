// SPDX-License-Identifier: GPL-3.0-or-later
// Push buttons and labels.
#pragma once
#include "platform/vcl/Controls.h"

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);
  // Presses the button as the user would.
  void Click() { TControl::Click(); }

 protected:
  void ApplyCaption() override;
  void ApplyFont() override;
  bool ClicksOnRelease() const override { return false; }
};

enum TTextLayout { tlTop, tlCenter, tlBottom };

// A label paints its caption itself: transparent or filled with its colour, one line. To
// assistive technology it is text named by its caption, or a link when it has an OnClick; a
// change of caption is announced, and only a change (AccessibleControls.h). Its hint describes it.
class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* AOwner);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout layout);
  bool SetStoredProperty(const std::string& name, const TStoredValue& value) override;

 protected:
  void ApplyCaption() override;
  void ApplyFont() override;
  void ApplyColor() override;
  void ApplyAccessibleHint() override;

 private:
  friend class LabelWidget;
  friend class LabelAccessible;
  void AdjustSize();
  std::string FAnnouncedCaption;
  bool FAutoSize = true;
  bool FTransparent = false;
  TTextLayout FLayout = tlTop;
};
