// SPDX-License-Identifier: GPL-3.0-or-later
// Forms and the application object.
//
// A form is a top-level window whose caption is the window title. Its layout is loaded from a
// stored layout when the form class calls InitializeForm; then OnCreate runs. Messages are
// dispatched by number to handlers the form class binds, else to DefaultHandler. Every handler
// runs through the error boundary (ErrorBoundary.h).
#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Messages.h"
#include "platform/winbase/types.h"

class QPoint;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;
enum TPosition { poDesigned, poDefault, poScreenCenter };

using TShiftState = unsigned;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;

// What a form class lets its stored layout bind by name: component fields and handlers.
class TPublished {
 public:
  template <typename T>
  void Field(const std::string& name, T*& field) {
    fields_[name] = [&field](TComponent* component) {
      auto* typed = dynamic_cast<T*>(component);
      if (typed) field = typed;
      return typed != nullptr;
    };
  }
  // A handler: a TNotifyEvent, TKeyEvent or another event type, stored as it is.
  template <typename Handler>
  void Method(const std::string& name, Handler handler) {
    methods_[name] = std::move(handler);
  }

  // Binds `component` to the field of that name; false when the field has another type.
  // A component without a field is fine: the layout may hold unnamed helpers.
  bool BindField(const std::string& name, TComponent* component) const;
  const std::any* FindMethod(const std::string& name) const;

 private:
  std::map<std::string, std::function<bool(TComponent*)>> fields_;
  std::map<std::string, std::any> methods_;
};

constexpr int mrNone = 0;
constexpr int mrCancel = 2;

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  // The outer size includes the frame; the client size is the inside.
  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetClientWidth(int width);
  void SetClientHeight(int height);
  void SetClientSize(int width, int height);
  void SetBounds(int left, int top, int width, int height) override;

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle style);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons icons);
  TPosition Position() const { return FPosition; }
  // False: the layout is in pixels and is not rescaled for the screen.
  bool Scaled() const { return FScaled; }
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool value) { FKeyPreview = value; }
  void SetVisible(bool visible) override;

  // Shows the form modally and returns its modal result when it closes.
  int ShowModal();
  int ModalResult() const { return FModalResult; }
  // Closes the form: the main form ends the application, a modal form its modal show.
  void Close();

  // Sends a message to the form's handlers, synchronously, as SendMessage does.
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  // The handling a message gets when the form binds no handler, or passes it on.
  virtual void DefaultHandler(TMessage& message);
  // Tests watch the default handling of messages through this.
  std::function<void(const TMessage&)> OnDefaultHandler;

  // The form's own surface, to draw on in OnPaint.
  TCanvas* Canvas() { return &FCanvas; }

  bool SetStoredProperty(const std::string& name, const TStoredValue& value) override;
  // Runs OnDestroy while the form is still whole; a form class calls it from its destructor.
  void BeforeDestruction() override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnResize;
  TNotifyEvent OnPaint;
  TKeyEvent OnKeyDown;

 protected:
  // Loads the stored layout `resource` (a Qt resource or file path) and runs OnCreate.
  void InitializeForm(const std::string& resource);
  // The form class declares its fields and handlers here.
  virtual void Publish(TPublished&) {}
  // Binds a message number to a handler of the form class.
  void BindMessage(UINT msg, std::function<void(TMessage&)> handler) {
    FMessageHandlers[msg] = std::move(handler);
  }
  // Passes a message on to the default handling.
  void Inherited(TMessage& message) { DefaultHandler(message); }

  void ApplyCaption() override;
  void ApplyColor() override;
  void Resized() override;
  // A form's window exists from its creation: its auto-size takes effect at once.
  bool WindowExists() const override;
  // The fit sets the client size; the top-left corner stays.
  void ApplyFitSize(int width, int height) override;

 private:
  friend class FormWidget;
  friend bool TFormModal(const TForm* form);
  friend class TApplication;
  void ApplyWindowFlags();
  // Learns the window manager's frame for this window before it is mapped.
  void AskFrameExtents();
  // True while Qt places the window by its client area (created, not mapped yet).
  bool PlacedByClient() const;
  // The frame's top-left corner on the screen.
  QPoint FramePosition() const;
  // Moves the frame's top-left corner to a position on the screen.
  void MoveFrame(int left, int top);
  void FrameMoved();
  void Shown();
  // Runs OnKeyDown; returns the key as the handler left it (0: handled).
  WORD KeyDown(WORD key, TShiftState shift);
  void StartGestureTracking();

  struct Private;
  std::unique_ptr<Private> d;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
  TPosition FPosition = poDesigned;
  bool FKeyPreview = false;
  bool FScaled = true;
  int FModalResult = mrNone;
  bool FDestroying = false;
  TCanvas FCanvas;
  std::map<UINT, std::function<void(TMessage&)>> FMessageHandlers;
};

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Starts the windowing system (once), the program's thread apartment and the platform's COM
  // classes (SetClassRegistration), fonts and the icon.
  void Initialize();
  // Creates a form owned by the application; the first one becomes the main form.
  template <typename T>
  void CreateForm(T*& reference) {
    reference = new T(this);
    if (!FMainForm) SetMainForm(reference);
  }
  // Shows the main form and runs the message loop until it closes; then destroys the forms.
  void Run();
  void Terminate();

  // The title: set, or the executable's file name up to its first "." with every character
  // after the first in lower case.
  std::string Title() const;
  void SetTitle(const std::string& title) { FTitle = title; }
  TIcon* Icon() { return &FIcon; }
  TForm* MainForm() const { return FMainForm; }
  HWND Handle() const;
  // The application's own taskbar entry; the main form's window carries it on X11.
  bool TaskbarPresence() const { return FTaskbarShown; }
  void ShowTaskbarPresence(bool shown);

 private:
  void SetMainForm(TForm* form);
  struct Private;
  std::unique_ptr<Private> d;
  std::string FTitle;
  TIcon FIcon;
  TForm* FMainForm = nullptr;
  bool FTaskbarShown = true;
};

extern TApplication* Application;

// Installs the procedure that registers the platform's COM classes; Initialize runs it once,
// after CoInitialize. The top of the platform layer installs its one table of classes here
// (platform/wmp/PlatformClasses.h), so that the class library names none of them.
void SetClassRegistration(void (*registerClasses)());
