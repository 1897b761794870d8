#include "race/waypoint_widget.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/component_registry.h"
#include "platform/core/time.h"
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

namespace {

// A widget's size in screen pixels: its rectangle in its own units times the canvas's scale.
glm::vec2 ScreenSize(const cd::Component& widget) {
    auto* rect = widget.GetComponent<cd::RectTransform>();
    if (!rect) return glm::vec2(0.0f);
    cd::Rect r = rect->PixelAdjustedRect();
    glm::vec3 scale = widget.transform()->lossyScale();
    return {r.width * std::abs(scale.x), r.height * std::abs(scale.y)};
}

// A screen narrower than the widget leaves no room to clamp into: centre it.
float Clamp(float v, float lo, float hi) { return lo <= hi ? std::clamp(v, lo, hi) : (lo + hi) / 2; }

}  // namespace

void WaypointWidget::LateUpdate() {
    if (!Target) {
        if (icon && icon->gameObject()->activeInHierarchy()) gameObject()->SetActive(false);
        return;
    }
    cd::VehicleCar* car = cd::VehicleRegistry::ActivePlayerVehicle();
    if (!car || !icon) return;
    const bool frozen = cd::Time::timeScale() == 0.0f;
    Show(!frozen);
    if (frozen) return;

    const glm::vec2 size = ScreenSize(*icon);
    const float w = size.x, h = size.y;
    const float W = static_cast<float>(cd::Screen::width());
    const float H = static_cast<float>(cd::Screen::height());

    if (!_mainCamera) _mainCamera = cd::VehicleRegistry::ActiveMainCamera();
    PlayerTransform = car->gameObject();
    if (!_mainCamera) return;

    const glm::vec3 target = Target->transform()->position();
    glm::vec3 p = _mainCamera->WorldToScreenPoint(target);
    // Behind the camera the projection comes out mirrored through the centre: mirror it back, or a
    // goal behind on the left is marked on the right.
    if (p.z < 0.0f) p.x = W - p.x;
    const glm::vec3 o = PlayerTransform ? PlayerTransform->transform()->position() : transform()->position();
    glm::vec3 d = target - o;
    if (glm::length(d) > 0.0f) d = glm::normalize(d);
    const glm::vec3 f = _mainCamera->transform()->forward();
    const bool behind = glm::dot(d, f) < 0.0f && p.z < 0.0f;

    const float x = Clamp(p.x, w / 2, W - w / 2);
    // The bottom edge, above the driving controls that stand along it.
    float y = bottomMargin * std::abs(icon->transform()->lossyScale().y) + h / 2;
    if (!behind) {
        float at = p.y;
        if (p.z > 0.0f) {
            // In front: over the gate rather than on it, with the distance line between the two.
            glm::vec3 top = _mainCamera->WorldToScreenPoint(target + glm::vec3(0.0f, heightAbove, 0.0f));
            float foot = top.z > 0.0f ? std::max(p.y, top.y) : p.y;
            if (metersLabel) foot += ScreenSize(*metersLabel).y;
            at = foot + h / 2;
        }
        // Over a gate so near that its top stands in the counters' band at the top, the icon would
        // cover the counters or the gate: the gate fills the view then and needs no marker.
        const float top = topMargin * std::abs(icon->transform()->lossyScale().y);
        if (topMargin > 0.0f && p.z > 0.0f && at > H - top - h / 2) {
            Show(false);
            return;
        }
        y = Clamp(at, h / 2, H - h / 2);
    }
    icon->transform()->SetPosition({x, y, 0.0f});

    if (metersLabel) {
        double metres = std::trunc(static_cast<double>(glm::length(target - o)));
        metersLabel->SetText(fmt::format("{}m", static_cast<long long>(metres)));
        PlaceLabel(x, y, h, W, behind);
    }
}

void WaypointWidget::Show(bool shown) {
    for (cd::Component* part : {static_cast<cd::Component*>(icon.get()), static_cast<cd::Component*>(metersLabel.get())})
        if (part && part->gameObject()->activeSelf() != shown) part->gameObject()->SetActive(shown);
}

void WaypointWidget::PlaceLabel(float x, float y, float h, float W, bool onBottomEdge) {
    const glm::vec2 size = ScreenSize(*metersLabel);
    float below = y - h / 2 - size.y / 2;
    float ly = !onBottomEdge && below - size.y / 2 >= 0.0f ? below : y + h / 2 + size.y / 2;
    metersLabel->transform()->SetPosition({Clamp(x, size.x / 2, W - size.x / 2), ly, 0.0f});
}

CD_REGISTER_COMPONENT(WaypointWidget);

}  // namespace UI
