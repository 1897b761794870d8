#pragma once

#include <string>

#include "platform/ui/graphic.h"

namespace cd {

// A picture: a sprite, by name, tinted by the colour. An empty name shows no picture (a plain
// tinted rectangle). Sprite names are not checked; the front-end resolves them when it draws.
class Image : public Graphic {
public:
    Image() : Graphic(colors::white) {}
    ~Image() override;

    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string sprite) { sprite_ = std::move(sprite); }

    template <class V>
    void Reflect(V& v) {
        v("sprite", sprite_);
        v("color", color_);
        v("raycastTarget", raycastTarget_);
    }

private:
    std::string sprite_;
};

}  // namespace cd
