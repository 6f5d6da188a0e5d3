// SPDX-License-Identifier: GPL-3.0-or-later
// Controls: bounds, alignment, visibility, parent, caption, colour, font, cursor, hint, tab order
// and the click event. Each control is one Qt widget, kept out of sight behind QWidget's
// forward declaration. Positions are logical pixels; Qt scales them for the screen.
//
// A hint is "short|long" (either part may stand alone): the short part is the tooltip when
// ShowHint is on, and names the control for assistive technology (a screen reader) whatever
// ShowHint says; the long part, when there is a "|", describes it. Both are read in the user's
// language (Translations.h); a control with no hint is named as Qt names its widget (a button by
// its text). Labels are named by their captions instead (StdCtrls.h).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/winbase/types.h"

class QWidget;
class TWinControl;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The parts of a hint: before the first "|", and after it (the whole hint when it has none).
std::string GetShortHint(const std::string& hint);
std::string GetLongHint(const std::string& hint);

class TControl : public TComponent {
 public:
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
  void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
  void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
  void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
  virtual void SetBounds(int left, int top, int width, int height);
  virtual int ClientWidth() const { return FWidth; }
  virtual int ClientHeight() const { return FHeight; }

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align);

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);

  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  TFont* Font() { return &FFont; }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool value);

  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& hint) {
    FHint = hint;
    ApplyHint();
  }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value) {
    FShowHint = value;
    ApplyHint();
  }
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int order);

  TNotifyEvent OnClick;

  bool SetStoredProperty(const std::string& name, const TStoredValue& value) override;

  // The control's widget, for the layer.
  QWidget* Widget() const;

 protected:
  // `widget` becomes the control's; the control deletes it unless Qt already has.
  TControl(TComponent* AOwner, QWidget* widget);

  // Pushes the caption, font or colour to the widget; controls that show them override.
  virtual void ApplyCaption() {}
  virtual void ApplyFont();
  virtual void ApplyColor() {}
  // Called after the control's size changed.
  virtual void Resized() {}
  // Names and describes the control's widget for assistive technology from its hint.
  virtual void ApplyAccessibleHint();
  // True when a left-button release on the widget is the control's click; widgets that report
  // their own clicks (push buttons) say false.
  virtual bool ClicksOnRelease() const { return true; }
  // Records bounds that the widget already has (a window the user moved or resized).
  void StoreBounds(int left, int top, int width, int height) {
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
  }
  // Fires OnClick through the error boundary.
  void Click();
  // Called when the parent's font or colour changed, for controls that follow their parent.
  void ParentChanged();

 private:
  friend class TWinControl;
  friend class ControlEventFilter;
  void ApplyHint();
  void ApplyGeometry();

  struct Private;
  std::unique_ptr<Private> d;
  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  bool FVisible = true;
  std::string FCaption;
  TColor FColor = clBtnFace;
  bool FParentColor = false;
  TFont FFont;
  bool FParentFont = true;
  TCursor FCursor = crDefault;
  std::string FHint;
  bool FShowHint = false;
  int FTabOrder = -1;
};

// A control that holds other controls and aligns them within its client area.
class TWinControl : public TControl {
 public:
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const { return FControls.at(static_cast<size_t>(index)); }
  // Lays out the aligned children: top, bottom, left, right, then the client.
  void Realign();
  // Orders keyboard focus among the children by their TabOrder, in this control and below.
  void ApplyTabOrder();
  // The control's window handle (its native window id), created on first use.
  HWND Handle() const;

  // Auto-size: the control takes the size of the bounding box of its visible children plus
  // BorderWidth on every side, first shifting them together so that the box begins at
  // BorderWidth from its top-left corner. Hidden children neither count nor move. The fit
  // happens once the control's window exists, and again whenever a child changes while it does.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  virtual int BorderWidth() const { return 0; }

 protected:
  TWinControl(TComponent* AOwner, QWidget* widget);
  // The client area's origin inside the widget (borders), where aligned children go.
  virtual int ClientInset() const { return 0; }
  // Whether the control's window exists, so that its auto-size can take effect.
  virtual bool WindowExists() const;
  // Fits the control to its children now, if auto-size is on and the window exists.
  void FitToChildren();
  // Takes the size of the fit; a form sets its client size.
  virtual void ApplyFitSize(int width, int height);

 private:
  friend class TControl;
  friend class ControlEventFilter;
  // A child's bounds or visibility changed.
  void ChildChanged();
  std::vector<TControl*> FControls;
  bool FAutoSize = false;
  bool FFitting = false;
};
