#include "platform/TComponent.h"

TComponent::TComponent(TComponent* owner) {
    if (owner != nullptr) owner->components_.emplace_back(this);
}

TComponent::~TComponent() { DestroyComponents(); }

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        std::unique_ptr<TComponent> last = std::move(components_.back());
        components_.pop_back();
    }
}
