#include "race/ghost_car.h"

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_file.h"
#include "platform/physics/box_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/wheel_visual.h"

namespace Game {
namespace {

// The template's objects, meshes and renderers, every renderer with the ghost's material, and its
// wheels' turning (which reads only how the wheel moves); its colliders, bodies and other
// behaviours stay behind.
void CopyLook(const cd::GameObject& from, cd::GameObject& to, const std::shared_ptr<cd::Material>& material) {
    if (from.GetComponent<cd::MeshRenderer>() && !to.GetComponent<cd::MeshRenderer>())
        to.AddComponent<cd::MeshRenderer>()->SetSharedMaterial(material);
    if (auto* mesh = from.GetComponent<cd::MeshFilter>(); mesh && !to.GetComponent<cd::MeshFilter>())
        to.AddComponent<cd::MeshFilter>()->SetMeshName(mesh->meshName());
    if (auto* wheel = from.GetComponent<cd::WheelVisual>()) {
        auto* copy = to.AddComponent<cd::WheelVisual>();
        copy->radius = wheel->radius;
        copy->steers = wheel->steers;
        copy->steerSharpness = wheel->steerSharpness;
    }
    for (const auto& child : from.children()) {
        cd::GameObject* copy = cd::GameObject::Create(child->name(), &to);
        const cd::Transform* t = child->transform();
        copy->transform()->SetLocalPosition(t->localPosition());
        copy->transform()->SetLocalRotation(t->localRotation());
        copy->transform()->SetLocalScale(t->localScale());
        copy->SetActive(child->activeSelf());
        CopyLook(*child, *copy, material);
    }
}

}  // namespace

GhostCar::~GhostCar() = default;

GhostCar* GhostCar::Create(const std::string& templateName, const GhostPose& pose) {
    // Built and never woken: only its shape is read.
    std::unique_ptr<cd::GameObject> model = cd::Templates::Build(templateName);
    auto material = cd::Material::Find(kMaterial);
    cd::GameObject* go = cd::GameObject::Create("Ghost " + model->name());
    auto* ghost = go->AddComponent<GhostCar>();
    if (auto* box = model->GetComponentInChildren<cd::BoxCollider>(true)) {
        ghost->center = box->center();
        ghost->size = box->size();
    }
    // The root's renderer gives the ghost's look to a view that draws it as one box; where the
    // template has meshes of its own it draws nothing itself (a renderer without a mesh would be
    // drawn as a box inside the car).
    auto* look = go->AddComponent<cd::MeshRenderer>();
    look->SetSharedMaterial(material);
    if (model->GetComponentInChildren<cd::MeshFilter>(true)) look->SetEnabled(false);
    CopyLook(*model, *go, material);
    ghost->MoveTo(pose);
    return ghost;
}

void GhostCar::MoveTo(const GhostPose& pose) { transform()->SetPositionAndRotation(pose.position, pose.rotation); }

CD_REGISTER_COMPONENT(GhostCar);

}  // namespace Game
