// A component belongs to an owner, which destroys it; a form owns everything placed on it.
#pragma once

#include <memory>
#include <vector>

#include "platform/TObject.h"

class TComponent : public TObject {
  public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

  protected:
    // Destroys the owned components, the last created first.
    void DestroyComponents();

  private:
    std::vector<std::unique_ptr<TComponent>> components_;
};
