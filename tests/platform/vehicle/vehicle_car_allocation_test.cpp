// Every car finds its ground every fixed step, so that must not touch the heap. This program counts
// every allocation made through operator new while counting is on.
#include <atomic>
#include <cstdlib>
#include <new>

#include "vehicle_fixture.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t n) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Every form, so that what one allocates the matching one frees.
void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace cd::test {
namespace {

using VehicleCarAllocationTest = VehicleTest;

TEST_F(VehicleCarAllocationTest, FindingTheGroundEachFixedStepAllocatesNothing) {
    Engine engine(OneStepPerFrame());
    // One car on the ground plane, one on a raised solid deck, each with a second solid on a child.
    VehicleCar* onPlane = MakeCar({0, 0, 0}, "OnPlane");
    MakeWall({20, 1.5f, 0}, {10, 1, 10}, "Deck");
    VehicleCar* onDeck = MakeCar({20, 2.001f, 0}, "OnDeck");
    for (VehicleCar* car : {onPlane, onDeck}) {
        GameObject* bumper = GameObject::Create("Bumper", car->gameObject());
        bumper->transform()->SetLocalPosition({0, 0.5f, 2.2f});
        bumper->AddComponent<BoxCollider>()->SetSize({1.8f, 0.3f, 0.3f});
    }
    engine.RunFrames(10);

    allocations = 0;
    counting = true;
    for (int i = 0; i < 100; ++i) {
        onPlane->FixedUpdate();
        onDeck->FixedUpdate();
    }
    counting = false;
    EXPECT_TRUE(onPlane->grounded());
    EXPECT_TRUE(onDeck->grounded());
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
}  // namespace cd::test
