// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/StdCtrls.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <iterator>

#include "platform/vcl/AccessibleControls.h"
#include "platform/vcl/QtBridge.h"
#include "platform/vcl/StoredIdents.h"
#include "platform/vcl/Translations.h"

namespace {

// What Webdings draws for the characters a caption may hold, as Unicode symbols: the media
// transport set and the arrows. A second text stands in where the first has no glyph.
struct WebdingsGlyph {
  char16_t character;
  const char16_t* symbol;
  const char16_t* plain;
};
constexpr WebdingsGlyph kWebdings[] = {
    {u'3', u"\u25C0", u"\u25C0"},        // step back
    {u'4', u"\u25B6", u"\u25B6"},        // step forward
    {u'5', u"\u25B2", u"\u25B2"},        // up
    {u'6', u"\u25BC", u"\u25BC"},        // down
    {u'7', u"\u23EE", u"\u25C0\u25C0"},  // to the start
    {u'8', u"\u23ED", u"\u25B6\u25B6"},  // to the end
    {u'9', u"\u23EA", u"\u25C0\u25C0"},  // rewind
    {u':', u"\u23E9", u"\u25B6\u25B6"},  // fast forward
    {u';', u"\u23F8", u"\u2016"},        // pause
    {u'<', u"\u23F9", u"\u25A0"},        // stop
    {u'=', u"\u23FA", u"\u25CF"},        // record
};

bool WebdingsMissing(const TFont& font) {
  return font.Name() == "Webdings" && !QFontDatabase::families().contains("Webdings");
}

// The caption as Webdings would show it, in symbols that `font` can draw.
QString WebdingsText(const QString& caption, const QFont& font) {
  QFontMetrics metrics(font);
  auto drawable = [&](const QString& text) {
    for (char32_t c : text.toUcs4()) {
      if (!metrics.inFontUcs4(c)) return false;
    }
    return true;
  };
  QString result;
  for (QChar c : caption) {
    auto glyph = std::find_if(std::begin(kWebdings), std::end(kWebdings),
                              [c](const WebdingsGlyph& g) { return g.character == c.unicode(); });
    if (glyph == std::end(kWebdings)) {
      result += c;
      continue;
    }
    QString symbol = QString::fromUtf16(glyph->symbol);
    result += drawable(symbol) ? symbol : QString::fromUtf16(glyph->plain);
  }
  return result;
}

QFont ButtonFont(const TFont& font) {
  QFont result = ToQFont(font);
  if (WebdingsMissing(font)) result.setFamily(kSymbolFallbackFamily);
  return result;
}

}  // namespace

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, new QPushButton) {
  auto* button = static_cast<QPushButton*>(Widget());
  button->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(button, &QPushButton::clicked, [this] { TControl::Click(); });
  SetBounds(0, 0, 75, 25);
}

void TButton::ApplyCaption() {
  auto* button = static_cast<QPushButton*>(Widget());
  if (!button) return;
  QString caption = AnsiToQString(Caption());
  button->setText(WebdingsMissing(*Font()) ? WebdingsText(caption, ButtonFont(*Font())) : caption);
}

void TButton::ApplyFont() {
  if (!Widget()) return;
  Widget()->setFont(ButtonFont(*Font()));
  ApplyCaption();
}

class LabelWidget : public QWidget, public ControlWidget {
 public:
  explicit LabelWidget(TLabel* label) : ControlWidget(label, Kind::Label), label_(label) {
    InstallControlAccessibility();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (!label_->FTransparent) painter.fillRect(rect(), ToQColor(label_->Color()));
    painter.setFont(ToQFont(*label_->Font()));
    painter.setPen(ToQColor(label_->Font()->Color()));
    int vertical = label_->FLayout == tlCenter   ? Qt::AlignVCenter
                   : label_->FLayout == tlBottom ? Qt::AlignBottom
                                                 : Qt::AlignTop;
    painter.drawText(rect(), Qt::AlignLeft | vertical | Qt::TextSingleLine,
                     AnsiToQString(label_->Caption()));
  }

 private:
  TLabel* label_;
};

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, new LabelWidget(this)) {
  Widget()->setAttribute(Qt::WA_TranslucentBackground, false);
  SetParentColor(true);  // a filled label takes its parent's colour unless it has its own
  SetBounds(0, 0, 65, 17);
}

void TLabel::SetAutoSize(bool value) {
  FAutoSize = value;
  AdjustSize();
}

void TLabel::SetTransparent(bool value) {
  FTransparent = value;
  if (Widget()) Widget()->update();
}

void TLabel::SetLayout(TTextLayout layout) {
  FLayout = layout;
  if (Widget()) Widget()->update();
}

void TLabel::ApplyCaption() {
  AdjustSize();
  if (!Widget()) return;
  Widget()->update();
  // A refresh that writes the same text again tells a listener nothing.
  if (Caption() != FAnnouncedCaption) {
    FAnnouncedCaption = Caption();
    AnnounceNameChange(Widget());
  }
}

void TLabel::ApplyAccessibleHint() {
  // The caption names the label; the hint, all of it unless it has a long part, describes it.
  if (Widget()) Widget()->setAccessibleDescription(LayoutText(*this, GetLongHint(Hint())));
}

void TLabel::ApplyFont() {
  AdjustSize();
  if (Widget()) Widget()->update();
}

void TLabel::ApplyColor() {
  if (Widget()) Widget()->update();
}

void TLabel::AdjustSize() {
  if (!FAutoSize) return;
  QFontMetrics metrics(ToQFont(*Font()));
  QString text = AnsiToQString(Caption());
  SetBounds(Left(), Top(), metrics.horizontalAdvance(text), metrics.height());
}

bool TLabel::SetStoredProperty(const std::string& name, const TStoredValue& value) {
  using namespace stored;
  using C = TLabel;
  static const TPropertyTable<C> properties = {
      {"AutoSize", Property<C>(Boolean, [](C& c, bool v) { c.SetAutoSize(v); })},
      {"Transparent", Property<C>(Boolean, [](C& c, bool v) { c.SetTransparent(v); })},
      {"Layout",
       Property<C>(Ident(idents::TextLayout), [](C& c, TTextLayout v) { c.SetLayout(v); })},
  };
  return properties.Set(*this, name, value) || TControl::SetStoredProperty(name, value);
}
