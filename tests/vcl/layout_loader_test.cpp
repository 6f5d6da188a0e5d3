// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"
#include "platform/vcl/LayoutLoader.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// A form whose layout comes from the test's text.
class TTestForm : public TForm {
 public:
  explicit TTestForm(TComponent* owner) : TForm(owner) {}
  TPanel* Bar = nullptr;
  TButton* Go = nullptr;
  int clicks = 0;
  int created = 0;

  // Publish fills the name table first, because LoadLayout looks up the layout's names in it. The
  // last argument is only a label: it comes back as the prefix of error messages, as in
  // "Test.dfm:3: ...".
  void Load(const std::string& text) {
    TPublished p;
    Publish(p);
    LoadLayout(this, p, text, "Test.dfm");
  }

 protected:
  // These strings are the names that layout text may use: a field name matches an object's name, a
  // method name matches the value of an event property such as OnClick. A handler name that is not
  // listed here makes the load fail.
  void Publish(TPublished& p) override {
    p.Field("Bar", Bar);
    p.Field("Go", Go);
    p.Method("GoClick", TNotifyEvent([this](TObject*) { ++clicks; }));
    p.Method("Created", TNotifyEvent([this](TObject*) { ++created; }));
  }
};

// The caption mixes quoted text with decimal character codes: 12501 is フ and 12449 is ァ, so it
// reads "Testファ+". The plus there is inside quotes and is text, while the one after 'It''s ' joins
// two literals across lines. A doubled quote stands for one.
const char kGoodLayout[] = R"(object Main: TTestForm
  Caption = 'Test'#12501#12449'+'
  ClientWidth = 300
  ClientHeight = 200
  Color = clBlack
  Font.Name = 'ＭＳ ゴシック'
  Font.Height = -13
  Font.Charset = SHIFTJIS_CHARSET
  Font.Style = [fsBold, fsUnderline]
  BorderIcons = [biSystemMenu]
  OnCreate = Created
  object Bar: TPanel
    Height = 41
    Align = alTop
    BevelOuter = bvNone
    object Go: TButton
      Tag = -30
      Left = 8
      Top = 8
      Width = 97
      Height = 25
      Caption = 'It''s ' +
        'ファイル'
      OnClick = GoClick
    end
  end
end
)";

}  // namespace

TEST(LayoutLoader, BuildsTheComponentTreeAndBindsByName) {
  TTestForm form(nullptr);
  form.Load(kGoodLayout);
  EXPECT_EQ(form.Name(), "Main");
  EXPECT_EQ(form.Caption(), "Testファ+");
  EXPECT_EQ(form.ClientWidth(), 300);
  EXPECT_EQ(form.Color(), clBlack);
  EXPECT_EQ(form.Font()->Name(), "ＭＳ ゴシック");
  EXPECT_EQ(form.Font()->Charset(), SHIFTJIS_CHARSET);
  EXPECT_EQ(form.Font()->Style(), unsigned(fsBold | fsUnderline));
  EXPECT_EQ(form.BorderIcons(), unsigned(biSystemMenu));
  // Fatal checks, since the lines below dereference both pointers.
  ASSERT_NE(form.Bar, nullptr);
  ASSERT_NE(form.Go, nullptr);
  // The parent comes from the nesting in the text, but the owner is the form at every depth.
  EXPECT_EQ(form.Go->Parent(), form.Bar);
  EXPECT_EQ(form.Go->Owner(), &form);
  EXPECT_EQ(form.Go->Tag(), -30);
  EXPECT_EQ(form.Go->Caption(), "It's ファイル");
  EXPECT_EQ(form.Go->Font()->Name(), "ＭＳ ゴシック");  // follows its parents' font
  // Aligned to the top: the full width of the client area.
  EXPECT_EQ(form.Bar->Width(), 300);
  EXPECT_EQ(form.Bar->Top(), 0);
  form.Go->Click();
  EXPECT_EQ(form.clicks, 1);
  EXPECT_EQ(form.created, 0);  // OnCreate is bound, and run by the form's creation, not loading
  EXPECT_TRUE(form.OnCreate);
}

TEST(LayoutLoader, ErrorsNameTheFileAndLine) {
  struct Case {
    const char* layout;
    const char* message;
  };
  const Case cases[] = {
      {"object Main: TTestForm\n  object X: TFrobnicator\n  end\nend\n",
       "Test.dfm:2: unknown class TFrobnicator"},
      {"object Main: TTestForm\n  Caption = 'x'\n  Colour = clBlack\nend\n",
       "Test.dfm:3: unknown property Colour of Main"},
      {"object Main: TTestForm\n  object Go: TButton\n    OnClick = Button9Click\n  end\nend\n",
       "Test.dfm:3: unknown handler Button9Click for OnClick"},
      {"object Main: TTestForm\n  object Bar: TButton\n  end\nend\n",
       "Test.dfm:2: the field Bar is not of class TButton"},
      {"object Main: TTestForm\n  Caption = 'open\nend\n", "Test.dfm:2: unterminated text"},
      {"object Main: TTestForm\n  Left = 1\n", "Test.dfm:3: 'end' was expected"},
  };
  for (const Case& c : cases) {
    // A new form for each case, so no field bound by one layout is seen by the next.
    TTestForm form(nullptr);
    try {
      form.Load(c.layout);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const ELayoutError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}
