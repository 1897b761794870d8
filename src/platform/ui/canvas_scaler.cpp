/*
 * Works out how a canvas maps onto a screen: ScaleFor gives the factor, and OriginFor uses it to
 * centre the reference area. Both are pure functions of their arguments and accept a null scaler.
 * CheckRead rejects settings they could not divide by or would not recognise.
 */
#include "platform/ui/canvas_scaler.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/json_reader.h"

namespace cd {

CD_REGISTER_COMPONENT(CanvasScaler);

// Out of line, so that any use of the type links this file and with it the registration.
CanvasScaler::~CanvasScaler() = default;

float CanvasScaler::ScaleFor(const CanvasScaler* s, const glm::vec2& screen) {
    if (s && s->uiScaleMode == "ConstantPixelSize") return s->scaleFactor;
    glm::vec2 reference = s ? s->referenceResolution : kReferenceResolution;
    float w = screen.x / reference.x;
    float h = screen.y / reference.y;
    if (s && s->screenMatchMode == "Shrink") return std::max(w, h);
    if (s && s->screenMatchMode == "MatchWidthOrHeight") {
        float t = std::clamp(s->matchWidthOrHeight, 0.0f, 1.0f);
        // Blending the logarithms gives equal weight to doubling and halving. A 3840 x 1080 screen
        // has ratios 2 and 1, so a match of 0.5 gives about 1.41, not 1.5.
        return std::exp2(std::lerp(std::log2(w), std::log2(h), t));
    }
    return std::min(w, h);
}

glm::vec2 CanvasScaler::OriginFor(const CanvasScaler* s, const glm::vec2& screen) {
    if (s && s->uiScaleMode == "ConstantPixelSize") return {0.0f, 0.0f};
    glm::vec2 reference = s ? s->referenceResolution : kReferenceResolution;
    // Half the space left over goes on each side: 1920 x 1200 at scale 1 gives (0, 60). Under
    // Shrink the reference can be larger than the screen, which makes the origin negative.
    return (screen - reference * ScaleFor(s, screen)) * 0.5f;
}

void CanvasScaler::CheckRead() const {
    auto fail = [&](const std::string& what) {
        throw JsonError(fmt::format("CanvasScaler on '{}': {}", gameObject()->name(), what));
    };
    if (uiScaleMode != "ScaleWithScreenSize" && uiScaleMode != "ConstantPixelSize")
        fail("uiScaleMode is ScaleWithScreenSize or ConstantPixelSize, not '" + uiScaleMode + "'");
    if (screenMatchMode != "Expand" && screenMatchMode != "Shrink" && screenMatchMode != "MatchWidthOrHeight")
        fail("screenMatchMode is Expand, Shrink or MatchWidthOrHeight, not '" + screenMatchMode + "'");
    // The negated test also fails NaN, which a plain "less than 1" would let through.
    if (!(referenceResolution.x >= 1.0f && referenceResolution.y >= 1.0f))
        fail("referenceResolution is at least one pixel each way");
    if (!(scaleFactor > 0.0f) || !std::isfinite(scaleFactor)) fail("scaleFactor is above 0");
}

}  // namespace cd
