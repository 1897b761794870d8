/*
 * Places a marker on the screen over a world target and writes the distance beside it. SetTarget
 * chooses the object and wakes the marker; LateUpdate then projects its position through the main
 * camera, clamps the result to the screen and hides the marker when the target is gone.
 */
#include "race/waypoint_widget.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/component_registry.h"
#include "platform/render/screen.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"

namespace UI {

WaypointWidget::~WaypointWidget() = default;

void WaypointWidget::Awake() { Instance = this; }

void WaypointWidget::SetTarget(cd::Transform* newTarget) {
    if (icon && !icon->gameObject()->activeInHierarchy()) gameObject()->SetActive(true);
    cd::GameObject* target = newTarget ? newTarget->gameObject() : nullptr;
    if (Target.get() != target) Target = target;
}

void WaypointWidget::LateUpdate() {
    if (!Target) {
        // Once hidden here, the marker comes back through SetTarget.
        if (icon && icon->gameObject()->activeInHierarchy()) gameObject()->SetActive(false);
        return;
    }
    cd::VehicleCar* car = cd::VehicleRegistry::ActivePlayerVehicle();
    if (!car || !icon) return;

    float w = 0.0f, h = 0.0f;
    if (auto* rect = icon->GetComponent<cd::RectTransform>()) {
        cd::Rect r = rect->PixelAdjustedRect();
        w = r.width;
        h = r.height;
    }
    const float W = static_cast<float>(cd::Screen::width());
    const float H = static_cast<float>(cd::Screen::height());

    // The camera is kept once found and looked up again only when the reference is empty.
    if (!_mainCamera) _mainCamera = cd::VehicleRegistry::ActiveMainCamera();
    PlayerTransform = car->gameObject();
    if (!_mainCamera) return;

    const glm::vec3 target = Target->transform()->position();
    const glm::vec3 p = _mainCamera->WorldToScreenPoint(target);
    const glm::vec3 o = PlayerTransform ? PlayerTransform->transform()->position() : transform()->position();
    glm::vec3 d = target - o;
    if (glm::length(d) > 0.0f) d = glm::normalize(d);
    const glm::vec3 f = _mainCamera->transform()->forward();
    // Both the direction from the car and the camera depth must say so, as the camera does not
    // stand where the car does.
    const bool behind = glm::dot(d, f) < 0.0f && p.z < 0.0f;

    // A screen narrower than the icon leaves no room to clamp into: centre it.
    auto clamp = [](float v, float lo, float hi) { return lo <= hi ? std::clamp(v, lo, hi) : (lo + hi) / 2; };
    // The limits are for the icon's centre: 64 pixels wide on a 1920 screen, it stays between 32
    // and 1888.
    const float x = clamp(p.x, w / 2, W - w / 2);
    const float y = behind ? h / 2 : clamp(p.y, h / 2, H - h / 2);
    icon->transform()->SetPosition({x, y, 0.0f});

    if (metersLabel) {
        // Cut, not rounded: 12.9 shows as 12m.
        double metres = std::trunc(static_cast<double>(glm::length(target - o)));
        metersLabel->SetText(fmt::format("{}m", static_cast<long long>(metres)));
    }
}

CD_REGISTER_COMPONENT(WaypointWidget);

}  // namespace UI
