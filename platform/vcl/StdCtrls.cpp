#include "platform/vcl/StdCtrls.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

#include "platform/vcl/QtBridge.h"

namespace {

// Media-transport symbols for the captions that draw as such in the Webdings font.
QString WebdingsSymbol(const std::string& caption) {
  if (caption == "7") return QStringLiteral("\u25C0\u25C0");  // far step back
  if (caption == "3") return QStringLiteral("\u25C0");        // near step back
  if (caption == "4") return QStringLiteral("\u25B6");        // near step forward
  if (caption == "8") return QStringLiteral("\u25B6\u25B6");  // far step forward
  return AnsiToQString(caption);
}

bool WebdingsMissing(const TFont& font) {
  return font.Name() == "Webdings" && !QFontDatabase::families().contains("Webdings");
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
  button->setText(WebdingsMissing(*Font()) ? WebdingsSymbol(Caption()) : AnsiToQString(Caption()));
}

void TButton::ApplyFont() {
  if (!Widget()) return;
  QFont font = ToQFont(*Font());
  if (WebdingsMissing(*Font())) font.setFamily("DejaVu Sans");
  Widget()->setFont(font);
  ApplyCaption();
}

class LabelWidget : public QWidget {
 public:
  explicit LabelWidget(TLabel* label) : label_(label) {}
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
  if (Widget()) Widget()->update();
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
  if (auto flag = value.Bool()) {
    if (name == "AutoSize") return SetAutoSize(*flag), true;
    if (name == "Transparent") return SetTransparent(*flag), true;
  }
  if (name == "Layout" && value.kind == TStoredValue::Kind::Identifier) {
    if (value.text == "tlTop") return SetLayout(tlTop), true;
    if (value.text == "tlCenter") return SetLayout(tlCenter), true;
    if (value.text == "tlBottom") return SetLayout(tlBottom), true;
    return false;
  }
  return TControl::SetStoredProperty(name, value);
}
