// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/LayoutLoader.h"

#include <QFile>
#include <cctype>
#include <map>
#include <vector>

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/winbase/codepage.h"

namespace {

using TComponentFactory = TComponent* (*)(TComponent* owner);

// Constructors have no address, so each instantiation wraps one in a plain function, which gives
// all classes the same pointer type for the factory table.
template <typename T>
TComponent* Make(TComponent* owner) {
  return new T(owner);
}

// The classes a stored layout may create.
const std::map<std::string, TComponentFactory>& Factories() {
  // Built once, on the first lookup. A class missing here makes ReadObject fail with "unknown
  // class", so a new component type needs an entry.
  static const std::map<std::string, TComponentFactory> factories = {
      {"TPanel", &Make<TPanel>}, {"TButton", &Make<TButton>}, {"TLabel", &Make<TLabel>},
      {"TImage", &Make<TImage>}, {"TTimer", &Make<TTimer>},   {"TOpenDialog", &Make<TOpenDialog>},
  };
  return factories;
}

// A tokenizer over the layout text that knows its line.
class Reader {
 public:
  // Keeps a reference to the text, not a copy: the string must outlive the reader, as LoadLayout's
  // parameter does. The file name is copied.
  Reader(const std::string& text, const std::string& fileName) : text_(text), file_(fileName) {}

  [[noreturn]] void Fail(const std::string& message) const {
    throw ELayoutError(file_ + ":" + std::to_string(line_) + ": " + message);
  }

  void SkipSpace() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      // The only place that counts lines. Code that steps over a newline by any other route would
      // make the line in later errors too low.
      if (c == '\n') ++line_;
      if (!std::isspace(static_cast<unsigned char>(c))) break;
      ++pos_;
    }
  }
  bool AtEnd() {
    SkipSpace();
    return pos_ >= text_.size();
  }
  char Peek() {
    SkipSpace();
    // The null character stands for the end of the text. It matches no token, so callers need no
    // separate end check.
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  int Line() {
    SkipSpace();
    return line_;
  }

  // A name: letters, digits, underscores and dots (Font.Name).
  std::string Identifier() {
    SkipSpace();
    size_t start = pos_;
    while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) ||
                                   text_[pos_] == '_' || text_[pos_] == '.')) {
      ++pos_;
    }
    if (start == pos_) Fail("a name was expected");
    return text_.substr(start, pos_ - start);
  }

  void Expect(char c) {
    if (Peek() != c) Fail(std::string("'") + c + "' was expected");
    ++pos_;
  }

  TStoredValue Value() {
    TStoredValue value;
    char c = Peek();
    if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      value.kind = TStoredValue::Kind::Integer;
      // Steps over the minus sign or the first digit, so the loop only has digits left to take:
      // for -11 the slice starts at the minus and is three characters long.
      size_t start = pos_++;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      // A lone minus and a number too large for 64 bits both make stoll throw; both become a
      // layout error with file and line.
      try {
        value.integer = std::stoll(text_.substr(start, pos_ - start));
      } catch (const std::exception&) {
        Fail("a number was expected");
      }
    } else if (c == '\'' || c == '#') {
      value.kind = TStoredValue::Kind::String;
      // Quoted UTF-8 and numeric codes are first joined as UTF-16, then converted once, so both
      // spellings of a character give the same stored text.
      value.text = WideToAnsi(String());
    } else if (c == '[') {
      value.kind = TStoredValue::Kind::Set;
      ++pos_;
      // An empty set [] skips the loop and leaves no items. If the text ends before the bracket,
      // Identifier fails, so the loop cannot run on.
      while (Peek() != ']') {
        value.items.push_back(Identifier());
        if (Peek() == ',')
          ++pos_;
        else if (Peek() != ']')
          Fail("',' or ']' was expected");
      }
      ++pos_;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      value.kind = TStoredValue::Kind::Identifier;
      value.text = Identifier();
    } else {
      Fail("a value was expected");
    }
    return value;
  }

 private:
  // Text: quoted parts and character codes, joined.
  std::u16string String() {
    std::u16string result;
    for (;;) {
      result += Part();
      // Parts touch ('a'#13'b') or are joined by '+', also across lines.
      char next = pos_ < text_.size() ? text_[pos_] : '\0';
      // Looks at the raw character, without skipping space: in 'a'#13'b' the three parts touch and
      // join, while 'a' 'b' ends the value after the first part.
      if (next == '\'' || next == '#') continue;
      if (Peek() != '+') return result;
      ++pos_;
      if (Peek() != '\'' && Peek() != '#') Fail("text was expected after '+'");
    }
  }

  // One quoted part ('it''s', UTF-8 inside) or one character code (#12501).
  std::u16string Part() {
    if (Peek() == '#') {
      size_t start = ++pos_;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      // Five digits are enough for 65535 and keep stoul far from overflow.
      if (start == pos_ || pos_ - start > 5) Fail("a character code was expected");
      unsigned long code = std::stoul(text_.substr(start, pos_ - start));
      // A code fills one UTF-16 unit; a larger one, such as 70000, would be cut by the cast to
      // char16_t.
      if (code > 0xFFFF) Fail("a character code was expected");
      return std::u16string(1, static_cast<char16_t>(code));
    }
    ++pos_;  // the opening quote
    std::string part;
    for (;;) {
      // Quoted text must close on its own line. The check comes before the newline is consumed, so
      // the line count stays right.
      if (pos_ >= text_.size() || text_[pos_] == '\n') Fail("unterminated text");
      if (text_[pos_] == '\'') {
        // A doubled quote stands for one: 'it''s' gives it's. A quote followed by anything else
        // closes the part, so '' alone is empty text.
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
          part += '\'';
          pos_ += 2;
          continue;
        }
        ++pos_;
        return Utf8ToWide(part);
      }
      part += text_[pos_++];
    }
  }

  const std::string& text_;
  std::string file_;
  size_t pos_ = 0;
  int line_ = 1;
};

// Reads the body of one object up to and including its "end", after the caller has read the
// header. It calls itself for nested objects, so the nesting of the text becomes the call depth.
void ReadObject(Reader& reader, TComponent* root, TComponent* component,
                const TPublished& published, std::vector<TComponent*>& loaded) {
  for (;;) {
    if (reader.AtEnd()) reader.Fail("'end' was expected");
    std::string word = reader.Identifier();
    if (word == "end") return;
    if (word == "object") {
      std::string name = reader.Identifier();
      reader.Expect(':');
      std::string className = reader.Identifier();
      auto factory = Factories().find(className);
      if (factory == Factories().end()) {
        reader.Fail("unknown class " + className);
      }
      // The owner is the root at every depth; only the parent set below follows the nesting.
      TComponent* child = factory->second(root);
      child->SetName(name);
      if (!published.BindField(name, child)) {
        reader.Fail("the field " + name + " is not of class " + className);
      }
      // Only a visual control inside a windowed one gets a parent. A TTimer, for example, is
      // created and owned but has none.
      auto* control = dynamic_cast<TControl*>(child);
      auto* container = dynamic_cast<TWinControl*>(component);
      if (control && container) control->SetParent(container);
      // Added before its children are read, so the list has each parent ahead of its contents.
      loaded.push_back(child);
      ReadObject(reader, root, child, published, loaded);
      continue;
    }
    reader.Expect('=');
    TStoredValue value = reader.Value();
    // Only a bare name is looked up as a handler, which is copied into the value; any other kind
    // of value goes to the component unchanged.
    if (word.rfind("On", 0) == 0 && value.kind == TStoredValue::Kind::Identifier) {
      const std::any* handler = published.FindMethod(value.text);
      if (!handler) reader.Fail("unknown handler " + value.text + " for " + word);
      value.handler = *handler;
    }
    // The component gets the whole name, dots included, so it resolves Font.Name itself.
    if (!component->SetStoredProperty(word, value)) {
      reader.Fail("unknown property " + word + " of " + component->Name());
    }
  }
}

}  // namespace

void LoadLayout(TComponent* root, const TPublished& published, const std::string& text,
                const std::string& fileName) {
  Reader reader(text, fileName);
  if (reader.AtEnd() || reader.Identifier() != "object") reader.Fail("'object' was expected");
  root->SetName(reader.Identifier());
  reader.Expect(':');
  reader.Identifier();  // the root's class: the form class being created
  std::vector<TComponent*> loaded;
  ReadObject(reader, root, root, published, loaded);
  if (!reader.AtEnd()) reader.Fail("text after the final 'end'");
  // Runs only once the whole text has parsed, so each component sees its properties, parent and
  // siblings in place. The root comes last, after everything it owns from the layout.
  for (TComponent* component : loaded) component->Loaded();
  root->Loaded();
}

void LoadLayoutResource(TComponent* root, const TPublished& published, const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) throw ELayoutError(path + ": cannot be read");
  std::string text = file.readAll().toStdString();
  // Errors name a resource without its prefix: ":/app/Unit1.dfm" becomes "app/Unit1.dfm".
  std::string name = path.rfind(":/", 0) == 0 ? path.substr(2) : path;
  LoadLayout(root, published, text, name);
}
