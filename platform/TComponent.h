// A component belongs to an owner, which destroys it; a form owns everything placed on it.
#pragma once

#include <vector>

#include "platform/TObject.h"

namespace Quillmere {

class TComponent : public TObject {
  public:
    explicit TComponent(TComponent* owner);
    // Leaves the owner as well, so that a component destroyed first, or one whose derived
    // constructor threw, is not destroyed a second time with its owner.
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

  protected:
    // Destroys the owned components, the last created first.
    void DestroyComponents();

  private:
    void RemoveComponent(TComponent* component);

    TComponent* owner_;
    std::vector<TComponent*> components_;  // owned
};

}  // namespace Quillmere
