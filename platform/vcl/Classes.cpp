#include "platform/vcl/Classes.h"

#include <algorithm>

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

TComponent* TComponent::FindComponent(const std::string& name) const {
  for (TComponent* c : FComponents) {
    if (c->Name() == name) return c;
  }
  return nullptr;
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* last = FComponents.back();
    last->BeforeDestruction();
    delete last;  // the destructor unlinks it
  }
}

bool TComponent::SetStoredProperty(const std::string& name, const TStoredValue& value) {
  if (name == "Tag" && value.kind == TStoredValue::Kind::Integer) {
    FTag = static_cast<int>(value.integer);
    return true;
  }
  return false;
}
