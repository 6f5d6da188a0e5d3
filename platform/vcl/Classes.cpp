// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Classes.h"

#include <algorithm>

#include "platform/vcl/StoredProperties.h"

// The owner lists its components in creation order through raw pointers and deletes them itself,
// so an owned component must come from new.
TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (FOwner) {
    auto& siblings = FOwner->FComponents;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

void TComponent::DestroyComponents() {
  // Reads the back afresh each round, because every delete shortens this very list through the
  // component's own destructor.
  while (!FComponents.empty()) {
    TComponent* last = FComponents.back();
    last->BeforeDestruction();
    delete last;  // the destructor unlinks it
  }
}

bool TComponent::SetStoredProperty(const std::string& name, const TStoredValue& value) {
  using C = TComponent;
  static const TPropertyTable<C> properties = {
      {"Tag", Property<C>(stored::Integer, [](C& c, int v) { c.SetTag(v); })},
  };
  return properties.Set(*this, name, value);
}
