// SPDX-License-Identifier: GPL-3.0-or-later
// Stored properties, written once: each class lists its properties in one table (name → setter),
// and each set of identifiers (alClient, bsSingle, clTeal, crHandPoint, tlCenter, ...) is one
// table. A setter reads the stored value as its type and refuses a value of another kind.
#pragma once
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/vcl/Classes.h"

// One set of identifiers and their values.
template <typename T>
using TIdentTable = std::map<std::string, T, std::less<>>;

// Readers: a stored value as the type a setter takes, or none when it is of another kind.
namespace stored {

inline std::optional<int> Integer(const TStoredValue& v) {
  if (v.kind != TStoredValue::Kind::Integer) return std::nullopt;
  return static_cast<int>(v.integer);
}
inline std::optional<bool> Boolean(const TStoredValue& v) {
  return v.Bool();
}
inline std::optional<std::string> Text(const TStoredValue& v) {
  if (v.kind != TStoredValue::Kind::String) return std::nullopt;
  return v.text;
}
// An identifier of `table`.
template <typename T>
std::function<std::optional<T>(const TStoredValue&)> Ident(const TIdentTable<T>& table) {
  return [&table](const TStoredValue& v) -> std::optional<T> {
    if (v.kind != TStoredValue::Kind::Identifier) return std::nullopt;
    auto it = table.find(v.text);
    if (it == table.end()) return std::nullopt;
    return it->second;
  };
}
// An identifier of `table`, or a number.
template <typename T>
std::function<std::optional<T>(const TStoredValue&)> IdentOrInteger(const TIdentTable<T>& table) {
  return [&table](const TStoredValue& v) -> std::optional<T> {
    if (v.kind == TStoredValue::Kind::Integer) return static_cast<T>(v.integer);
    return Ident(table)(v);
  };
}
// A set of identifiers of `table`, whose values are bits.
template <typename T>
std::function<std::optional<T>(const TStoredValue&)> Set(const TIdentTable<T>& table) {
  return [&table](const TStoredValue& v) -> std::optional<T> {
    if (v.kind != TStoredValue::Kind::Set) return std::nullopt;
    T bits{};
    for (const auto& item : v.items) {
      auto it = table.find(item);
      if (it == table.end()) return std::nullopt;
      bits = static_cast<T>(bits | it->second);
    }
    return bits;
  };
}
// A handler that the loader bound by name.
template <typename Event>
std::optional<Event> Handler(const TStoredValue& v) {
  if (auto* handler = std::any_cast<Event>(&v.handler)) return *handler;
  return std::nullopt;
}

}  // namespace stored

// The stored properties of one class: name → setter.
template <typename C>
class TPropertyTable {
 public:
  using Setter = std::function<bool(C&, const TStoredValue&)>;
  TPropertyTable(std::initializer_list<std::pair<const std::string, Setter>> entries)
      : setters_(entries) {}

  // True when `name` is a property of the table and the value fitted it.
  bool Set(C& component, const std::string& name, const TStoredValue& value) const {
    auto it = setters_.find(name);
    return it != setters_.end() && it->second(component, value);
  }

 private:
  std::map<std::string, Setter, std::less<>> setters_;
};

// A table entry: `read` the value, then `apply(component, value)`.
template <typename C, typename Read, typename Apply>
typename TPropertyTable<C>::Setter Property(Read read, Apply apply) {
  return [read, apply](C& component, const TStoredValue& value) {
    auto typed = read(value);
    if (!typed) return false;
    apply(component, *typed);
    return true;
  };
}

// A property that is accepted and has no effect at run time (a designer fact).
template <typename C>
typename TPropertyTable<C>::Setter Ignored() {
  return [](C&, const TStoredValue&) { return true; };
}
