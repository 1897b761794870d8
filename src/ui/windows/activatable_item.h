#pragma once

#include <cstdint>

#include "platform/core/ref.h"
#include "platform/ui/image.h"

namespace UI::Windows {

// An item with a normal and an active picture: a navigation button (id = a WindowType value), a
// garage thumbnail (a car id), a city marker (a city id). Exactly one of the two pictures' objects
// is active. Scene-configured, embedded in the component that owns the item.
class ActivatableItem {
public:
    std::int32_t id = 0;
    cd::Ref<cd::Image> normal;
    cd::Ref<cd::Image> active;
    bool isActive = false;

    std::int32_t Id() const { return id; }
    void SetId(std::int32_t value) { id = value; }
    bool IsActive() const { return isActive; }
    void SetIsActive(bool value);
    void UpdateImages();

    template <class V>
    void Reflect(V& v) {
        v("id", id);
        v("normal", normal);
        v("active", active);
        v("isActive", isActive);
    }
};

}  // namespace UI::Windows
