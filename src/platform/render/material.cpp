#include "platform/render/material.h"

#include <map>

#include "platform/core/app_static.h"
#include "platform/core/resources.h"

namespace cd {
namespace {

AppStatic<std::map<std::string, std::shared_ptr<Material>, std::less<>>> g_materials;

}  // namespace

std::shared_ptr<Material> Material::Find(std::string_view name) {
    auto& cache = g_materials.get();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto asset = Resources::Load<Material>(name);
    if (!asset) return nullptr;
    // The loaded asset is read-only; the run's copy is the one renderers share and recolour.
    auto copy = std::make_shared<Material>(*asset);
    copy->SetName(std::string(name));
    return cache.emplace(std::string(name), copy).first->second;
}

}  // namespace cd
