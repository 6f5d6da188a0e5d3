// SPDX-License-Identifier: GPL-3.0-or-later
// Components: ownership, names, tags, and the stored values that a layout gives them.
// A component is destroyed by its owner unless it is destroyed first; destroying it removes it
// from its owner. Events are std::function handlers that receive the sender.
#pragma once
#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// One value of a stored layout: an integer, a text (ANSI), an identifier, or a set of identifiers.
struct TStoredValue {
  enum class Kind { Integer, String, Identifier, Set };
  Kind kind = Kind::Integer;
  long long integer = 0;
  std::string text;                // String: ANSI text; Identifier: the name
  std::vector<std::string> items;  // Set
  std::any handler;                // for an event property: the bound handler

  bool IsIdent(const char* name) const { return kind == Kind::Identifier && text == name; }
  // True or False; none for any other value.
  std::optional<bool> Bool() const {
    if (IsIdent("True")) return true;
    if (IsIdent("False")) return false;
    return std::nullopt;
  }
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& name) { FName = name; }
  int Tag() const { return FTag; }
  void SetTag(int tag) { FTag = tag; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents.at(static_cast<size_t>(index)); }
  // Destroys every owned component, the last created first, each told first.
  void DestroyComponents();
  // Runs while the whole object still exists, before its destructors: an owner calls it before
  // deleting a component, and a class whose destruction has events calls it from its own
  // destructor. Runs once.
  virtual void BeforeDestruction() {}

  // Sets a property from a stored layout. False when the component has no such property.
  virtual bool SetStoredProperty(const std::string& name, const TStoredValue& value);
  // Called once the whole layout has been read.
  virtual void Loaded() {}

 private:
  TComponent* FOwner;
  std::string FName;
  int FTag = 0;
  std::vector<TComponent*> FComponents;
};
