/*
 * Checks that a component with an owner is destroyed exactly once, whichever of the two goes first
 * and also when its constructor throws. The tests count destructor runs through a reference to a
 * local int.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/TComponent.h"

using namespace Quillmere;

namespace {

// Counts its destructions, so that a test sees each component destroyed exactly once.
class CountedComponent : public TComponent {
  public:
    CountedComponent(TComponent* owner, int& destroyed)
        : TComponent(owner), destroyed_(destroyed) {}
    ~CountedComponent() override { ++destroyed_; }

  private:
    int& destroyed_;
};

class FailingComponent : public TComponent {
  public:
    // The TComponent part is already complete when this throws, so its destructor runs during
    // unwinding, before the memory is freed. That is the chance to leave the owner.
    explicit FailingComponent(TComponent* owner) : TComponent(owner) {
        throw std::runtime_error("construction failed");
    }
};

}  // namespace

TEST(Components, OwnerDestroysWhatItOwnsOnce) {
    int destroyed = 0;
    auto owner = std::make_unique<TComponent>(nullptr);
    new CountedComponent(owner.get(), destroyed);
    new CountedComponent(owner.get(), destroyed);
    owner.reset();
    EXPECT_EQ(destroyed, 2);
}

TEST(Components, ComponentWhoseConstructionFailsIsNotKeptByItsOwner) {
    int destroyed = 0;
    auto owner = std::make_unique<TComponent>(nullptr);
    new CountedComponent(owner.get(), destroyed);
    EXPECT_THROW((void)new FailingComponent(owner.get()), std::runtime_error);
    owner.reset();  // would destroy the failed component's freed memory
    EXPECT_EQ(destroyed, 1);
}

TEST(Components, ComponentDestroyedFirstLeavesItsOwner) {
    int destroyed = 0;
    auto owner = std::make_unique<TComponent>(nullptr);
    // The count is 1 after this line, and a second destruction by the owner would make it 2.
    delete new CountedComponent(owner.get(), destroyed);
    owner.reset();
    EXPECT_EQ(destroyed, 1);
}
