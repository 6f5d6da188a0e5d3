// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the stored-layout loader: the input is read as a layout into a form with a
// small table of fields and handlers (the names the program's own layouts use, so that the seeds
// load whole). ELayoutError, or another of the layer's exceptions, is the loader's answer to bad
// text; any other exception escapes to libFuzzer, and a crash or sanitizer report is a finding.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/LayoutLoader.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/winbase/sysutils.h"

namespace {

class TFuzzForm : public TForm {
 public:
  TFuzzForm() : TForm(nullptr) {}

  void Load(const std::string& text) {
    TPublished published;
    Publish(published);
    LoadLayout(this, published, text, "Fuzz.dfm");
  }

 protected:
  void Publish(TPublished& p) override {
    // One or two fields of each class: a component of another class under one of these names is
    // an error of its own.
    p.Field("Panel1", Panel1);
    p.Field("PnlBack", PnlBack);
    p.Field("Button1", Button1);
    p.Field("LblExeName", LblExeName);
    p.Field("AppIcon", AppIcon);
    p.Field("Timer1", Timer1);
    p.Field("OpenDialog1", OpenDialog1);
    for (const char* name :
         {"FormCreate", "FormDestroy", "FormResize", "FormShow", "FormPaint", "Button1Click",
          "Button2Click", "Button3Click", "LblExeNameClick", "lblURLClick", "lblMailClick",
          "LblLaunchOnStartupClick", "LblOpenStartupClick", "Label1Click", "Timer1Timer"}) {
      p.Method(name, TNotifyEvent([](TObject*) {}));
    }
    // A handler of another event type: bound to an OnClick it must be refused, not called.
    p.Method("FormKeyDown", TKeyEvent([](TObject*, WORD&, TShiftState) {}));
  }

 private:
  TPanel* Panel1 = nullptr;
  TPanel* PnlBack = nullptr;
  TButton* Button1 = nullptr;
  TLabel* LblExeName = nullptr;
  TImage* AppIcon = nullptr;
  TTimer* Timer1 = nullptr;
  TOpenDialog* OpenDialog1 = nullptr;
};

// Qt's warnings about odd values (sizes, fonts) would flood the output; fatal ones still abort.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Created at the first input, as libFuzzer offers no other hook that runs before it; kept to the
// end of the process.
void EnsureApplication() {
  if (QApplication::instance()) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(QuietMessages);
  static int argc = 1;
  static char name[] = "layout_fuzz";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnsureApplication();
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    TFuzzForm form;
    try {
      form.Load(text);
    } catch (const Exception&) {
      // ELayoutError and the layer's own: the answer to bad text.
    }
  }
  // Widgets of the destroyed form may have left posted and deferred-delete events: without an
  // event loop they would pile up from input to input.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
