#include "platform/TComponent.h"

#include <algorithm>

namespace Quillmere {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_ != nullptr) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        last->owner_ = nullptr;  // already out of the list
        delete last;
    }
}

void TComponent::RemoveComponent(TComponent* component) {
    // Searched from the end: the component leaving is most often the last one created.
    auto found = std::find(components_.rbegin(), components_.rend(), component);
    if (found != components_.rend()) components_.erase(std::next(found).base());
}

}  // namespace Quillmere
