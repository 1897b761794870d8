#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "platform/core/component.h"
#include "platform/render/material.h"

namespace cd {

class JsonReader;

// Draws its object's mesh with one material, state only. The scene names a built-in material
// ("material": "materials/car_paint"); an unknown name is a load error.
class MeshRenderer : public Component {
public:
    ~MeshRenderer() override;

    // The material as shared with every other user of it.
    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own material: the first call replaces the shared material with a copy
    // that only this renderer uses (and sharedMaterial returns from then on), so recolouring it
    // leaves the others alone. Null when the renderer has no material.
    Material* material();
    bool hasInstanceMaterial() const { return instanced_; }

    template <class V>
    void Reflect(V& v) {
        v("material", materialName_);
        if constexpr (std::is_same_v<V, JsonReader>) ResolveMaterial();
    }

private:
    void ResolveMaterial();

    std::string materialName_;
    std::shared_ptr<Material> material_;
    bool instanced_ = false;
};

}  // namespace cd
