#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/render/color.h"

namespace cd {

// A surface look, state only: a name and a main colour. Materials are shared: every renderer
// that uses a material sees a change of its colour. Built-in materials are configuration assets
//   resources/NAME.json: {"kind": "Material", "color": [1, 0, 0, 1]}
// found by resource name ("materials/car_paint"), one shared copy per run.
class Material {
public:
    static constexpr const char* kKind = "Material";

    Material() = default;
    Material(std::string name, const Color& color) : name_(std::move(name)), color_(color) {}

    // The run's shared copy of a built-in material, or null when there is none of that name.
    // Throws ResourceError when the file is broken.
    static std::shared_ptr<Material> Find(std::string_view name);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const Color& color() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }

    template <class V>
    void Reflect(V& v) {
        v("color", color_);
    }

private:
    std::string name_;
    Color color_ = colors::white;
};

}  // namespace cd
