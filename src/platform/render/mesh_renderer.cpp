/*
 * Holds a renderer's material, either shared with others or as a private copy, with instanced_
 * telling which. Loading resolves the scene's name through Material::Find, and the first call to
 * material() swaps in the copy.
 */
#include "platform/render/mesh_renderer.h"

#include <fmt/format.h>

#include "platform/core/component_registry.h"
#include "platform/core/json_reader.h"

namespace cd {

CD_REGISTER_COMPONENT(MeshRenderer);

// Out of line, so that any use of the type links this file and with it the registration.
MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    materialName_ = material_ ? material_->name() : std::string();
    instanced_ = false;
}

Material* MeshRenderer::material() {
    if (!material_) return nullptr;
    if (!instanced_) {
        auto copy = std::make_shared<Material>(*material_);
        // materialName_ is left alone, so Reflect still writes the name of the shared material and
        // not this one.
        copy->SetName(material_->name() + " (Instance)");
        material_ = std::move(copy);
        instanced_ = true;
    }
    return material_.get();
}

void MeshRenderer::ResolveMaterial() {
    if (materialName_.empty()) {
        material_.reset();
        return;
    }
    material_ = Material::Find(materialName_);
    instanced_ = false;
    // Find gives null for an unknown name, which stops the load here.
    if (!material_)
        throw JsonError(fmt::format("MeshRenderer on '{}': no material '{}'", gameObject()->name(), materialName_));
}

}  // namespace cd
