#pragma once

#include "platform/core/component.h"
#include "platform/render/color.h"

namespace cd {

// Something the interface draws (a text, an image) with a colour that tints it.
class Graphic : public Component {
public:
    ~Graphic() override;

    const Color& color() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }

    // Drawn: enabled, active in the hierarchy, and not hidden by a disabled canvas above it.
    bool isShown() const;

    // Whether a pointer landing on it stops there (on it or the button it belongs to) rather than
    // reaching what is drawn below. On unless set.
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

protected:
    explicit Graphic(const Color& color) : color_(color) {}

    Color color_;
    bool raycastTarget_ = true;
};

}  // namespace cd
