#include "info/Info.h"

#include "platform/com/com.h"

namespace {

// The unit's start-up and shutdown: COM for the GUI thread, once per run, whether or not the
// dialog is ever opened.
struct InfoUnit {
  InfoUnit() { CoInitialize(nullptr); }
  ~InfoUnit() { CoUninitialize(); }
};
const InfoUnit g_infoUnit;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The information dialog: the program's name, file description and version, and the running
// system. Any key or the close box closes it.

#include <memory>

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/module.h"
#include "platform/win32/strings.h"

namespace {

class TInfoForm : public TForm {
 public:
  explicit TInfoForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("InfoForm");
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);
    SetColor(clWhite);
    Font()->SetName("Arial");
    Font()->SetHeight(-13);
    SetKeyPreview(true);
    OnKeyDown = [this](TObject*, WORD&, TShiftState) { Close(); };

    char path[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string exe = path;
    std::string version = GetVersionInfoValue(VersionInfoKeys[3], exe);
    SetCaption(Application->Title() + " Ver." + version + " - " + Name());

    std::string fileName = exe.substr(exe.find_last_of("\\:") + 1);
    std::string system = GetWindowsDescription();
    if (auto at = system.find("Microsoft "); at != std::string::npos) system.erase(at, 10);
    int top = 16;
    AddLabel(fileName, -27, top);
    AddLabel(GetVersionInfoValue(VersionInfoKeys[2], exe), -12, top);
    AddLabel("Ver." + version, -13, top);
    top += 8;
    AddLabel("System Information", -13, top)->Font()->SetStyle(fsBold);
    AddLabel(system, -13, top)->Font()->SetColor(clTeal);
    SetClientSize(std::max(357, FWidest + 32), top + 16);
    if (TForm* main = Application->MainForm()) {
      SetLeft(main->Left() + (main->Width() - Width()) / 2);
      SetTop(main->Top() + (main->Height() - Height()) / 2);
    }
  }

 private:
  TLabel* AddLabel(const std::string& text, int height, int& top) {
    auto* label = new TLabel(this);
    label->SetParent(this);
    label->SetTransparent(true);
    label->Font()->SetName("Arial");
    label->Font()->SetHeight(height);
    label->SetCaption(text);
    label->SetLeft(16);
    label->SetTop(top);
    top += label->Height() + 4;
    FWidest = std::max(FWidest, label->Width());
    return label;
  }
  int FWidest = 0;
};

}  // namespace

void ShowInfoDialog() {
  std::unique_ptr<TInfoForm> dialog(new TInfoForm(Application));
  dialog->ShowModal();
}
