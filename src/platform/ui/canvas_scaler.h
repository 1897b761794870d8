#pragma once

#include <glm/glm.hpp>
#include <string>
#include <type_traits>

#include "platform/core/component.h"

namespace cd {

class JsonReader;

// How a root canvas fits the screen. The game's interfaces are laid out on a reference screen of
// 1920 x 1080 pixels. With ScaleWithScreenSize the canvas is scaled by a factor worked out from
// the screen's size and the reference (screenMatchMode below) and the reference area is centred
// on the screen, so a layout drawn for the reference shows whole and undistorted on any screen;
// anchored rectangles reach the screen's real edges. ConstantPixelSize scales by scaleFactor and
// keeps the reference area at the bottom-left corner.
//
// screenMatchMode: "Expand" (the default) takes the smaller of the width and height ratios, so
// the whole reference area fits; "Shrink" the larger, so it fills the screen; "MatchWidthOrHeight"
// blends the two ratios logarithmically by matchWidthOrHeight (0 width, 1 height).
//
// A root canvas without a scaler of its own is fitted as by a default scaler.
class CanvasScaler : public Component {
public:
    ~CanvasScaler() override;

    static constexpr glm::vec2 kReferenceResolution{1920.0f, 1080.0f};

    std::string uiScaleMode = "ScaleWithScreenSize";
    glm::vec2 referenceResolution = kReferenceResolution;
    std::string screenMatchMode = "Expand";
    float matchWidthOrHeight = 0.0f;
    float scaleFactor = 1.0f;

    // The factor for a screen of that size, and the screen pixel where the reference area's
    // bottom-left corner lands; of a default scaler for null.
    static float ScaleFor(const CanvasScaler* scaler, const glm::vec2& screen);
    static glm::vec2 OriginFor(const CanvasScaler* scaler, const glm::vec2& screen);

    template <class V>
    void Reflect(V& v) {
        v("uiScaleMode", uiScaleMode);
        v("referenceResolution", referenceResolution);
        v("screenMatchMode", screenMatchMode);
        v("matchWidthOrHeight", matchWidthOrHeight);
        v("scaleFactor", scaleFactor);
        if constexpr (std::is_same_v<V, JsonReader>) CheckRead();
    }

private:
    void CheckRead() const;
};

}  // namespace cd
