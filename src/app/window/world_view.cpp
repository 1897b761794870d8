#include "app/window/world_view.h"

#include <algorithm>
#include <cmath>

#include "game/collectable_multiplayer_money.h"
#include "game/collectable_object.h"
#include "game/player.h"
#include "game/speed_cam.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/traffic/road_node.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "props/mover.h"
#include "props/rotate_game_obj.h"
#include "props/rotate_rigidbody.h"
#include "props/trigger_parent.h"
#include "race/check_point_trigger.h"
#include "race/check_points_mode.h"
#include "race/ghost_car.h"
#include "race/mission_controller.h"

namespace cd::app {
namespace {

constexpr Color kGround{0.62f, 0.72f, 0.55f, 1.0f};
constexpr Color kRoad{0.42f, 0.43f, 0.46f, 1.0f};
constexpr Color kSolid{0.55f, 0.52f, 0.48f, 1.0f};
constexpr Color kRoofLow{0.80f, 0.68f, 0.58f, 1.0f};
constexpr Color kRoofTall{0.62f, 0.67f, 0.76f, 1.0f};
constexpr float kTallest = 40.0f;  // m: the height of the coolest roof
// Shadows are drawn on the ground alone (the roads and roofs go over them), so they are the ground
// darkened, drawn solid: blending costs the software renderer most of a frame of buildings.
constexpr Color kShadow = kGround * glm::vec4(0.68f, 0.70f, 0.68f, 1.0f);
// The sun stands in the world's south-west: shadows fall north-east, this far per metre of height.
constexpr glm::vec2 kShadowPerMetre{0.18f, 0.22f};
constexpr Color kGateArrow{1.00f, 0.95f, 0.80f, 1.0f};
constexpr Color kTrigger{0.10f, 0.55f, 0.95f, 1.0f};
constexpr Color kProp{0.62f, 0.38f, 0.85f, 1.0f};
constexpr Color kMap{0.98f, 0.85f, 0.20f, 1.0f};
constexpr Color kParts{0.96f, 0.55f, 0.15f, 1.0f};
constexpr Color kMoney{0.25f, 0.85f, 0.35f, 1.0f};
constexpr Color kBonus{1.00f, 0.78f, 0.10f, 1.0f};
constexpr Color kCamClosed{0.90f, 0.18f, 0.18f, 1.0f};
constexpr Color kCamOpen{0.20f, 0.80f, 0.30f, 1.0f};
constexpr Color kPlayer{0.15f, 0.50f, 1.00f, 1.0f};
constexpr Color kTraffic{0.78f, 0.76f, 0.70f, 1.0f};
constexpr Color kPursuer{0.12f, 0.14f, 0.45f, 1.0f};
constexpr Color kGlass{0.85f, 0.93f, 1.00f, 1.0f};
constexpr float kRoadWidth = 11.0f;        // m
constexpr float kRoadReach = 60.0f;        // m: the farthest a road runs from one node to the next
constexpr float kRoadCone = 0.9f;          // cosine: the next node lies this nearly straight ahead
constexpr glm::vec2 kCarSize{1.9f, 4.6f};  // m, when a car has no box of its own

glm::vec2 Flat(const glm::vec3& v) { return {v.x, v.z}; }

glm::vec2 FlatDirection(const glm::vec3& v, glm::vec2 fallback) {
    glm::vec2 f{v.x, v.z};
    float len = glm::length(f);
    return len > 1e-4f ? f / len : fallback;
}

}  // namespace

Color WorldView::RoofColor(float height) {
    return glm::mix(kRoofLow, kRoofTall, std::clamp(height / kTallest, 0.0f, 1.0f));
}

bool WorldView::EyeNow(int width, int height, Eye& eye) {
    eye.pixelsPerMetre = static_cast<float>(height) / kMetresHigh;
    // The car a little below the middle, so more of the road ahead shows.
    eye.screenAt = {static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.62f};
    if (VehicleCar* car = VehicleRegistry::ActivePlayerVehicle()) {
        eye.at = Flat(car->transform()->position());
        eye.forward = FlatDirection(car->transform()->forward(), {0, 1});
        return true;
    }
    if (Camera* cam = Camera::main()) {
        eye.at = Flat(cam->transform()->position());
        eye.forward = FlatDirection(cam->transform()->forward(), {0, 1});
        return true;
    }
    return false;
}

glm::vec2 WorldView::ToWindow(const Eye& eye, glm::vec2 world) {
    glm::vec2 d = world - eye.at;
    // Left-handed world seen from above: the heading's right is (z, -x).
    glm::vec2 right{eye.forward.y, -eye.forward.x};
    return {eye.screenAt.x + glm::dot(d, right) * eye.pixelsPerMetre,
            eye.screenAt.y - glm::dot(d, eye.forward) * eye.pixelsPerMetre};
}

WorldView::Role WorldView::RoleOf(const ComponentType& type, const void* component) {
    auto it = roles_.find(&type);
    if (it != roles_.end()) return it->second;
    auto* c = static_cast<const Component*>(component);
    Role role = Role::None;
    if (dynamic_cast<const VehicleCar*>(c))
        role = Role::Vehicle;
    else if (dynamic_cast<const Game::CollectableObject*>(c))
        role = Role::Collectable;
    else if (dynamic_cast<const RoadNode*>(c))
        role = Role::Road;
    else if (dynamic_cast<const Game::GhostCar*>(c))
        role = Role::Ghost;
    else if (dynamic_cast<const Game::CheckPointTrigger*>(c))
        role = Role::Gate;
    else if (dynamic_cast<const Collider*>(c))
        role = Role::Collider;
    else if (dynamic_cast<const Mover*>(c) || dynamic_cast<const RotateGameObj*>(c) ||
             dynamic_cast<const RotateRigidbody*>(c) || dynamic_cast<const TriggerParent*>(c))
        role = Role::Prop;
    roles_.emplace(&type, role);
    return role;
}

int WorldView::Draw(PaintList& out, int width, int height) {
    width_ = width;
    height_ = height;
    drawn_ = 0;
    out.Blend(true);
    out.Clear(kGround);
    if (!EyeNow(width, height, eye_)) return 0;
    nodes_.clear();
    Engine& engine = Engine::Current();
    for (auto& scene : engine.scenes())
        for (size_t i = 0; i < scene->roots().size(); ++i) Walk(*scene->roots()[i], false, false);
    Scene* kept = engine.persistentScene();
    for (size_t i = 0; i < kept->roots().size(); ++i) Walk(*kept->roots()[i], false, false);
    // What lies flat and opaque is copied without blending. Shadows go under the roads.
    out.Blend(false);
    shadows_.Flush(out);
    Roads(out);
    solids_.Flush(out);
    out.Blend(true);
    things_.Flush(out);
    gates_.Flush(out);  // over the pick-ups that share a gate's place
    cars_.Flush(out);
    ghosts_.Flush(out);
    return drawn_;
}

void WorldView::Roads(PaintList& out) {
    // Nodes stand still, so the roads between them are worked out again only when they change.
    if (nodes_ != roadsFor_) {
        roadsFor_ = nodes_;
        roads_.clear();
        for (size_t i = 0; i < nodes_.size(); ++i) {
            glm::vec2 p{nodes_[i].x, nodes_[i].y}, f{nodes_[i].z, nodes_[i].w};
            float best = kRoadReach;
            int next = -1;
            for (size_t j = 0; j < nodes_.size(); ++j) {
                if (j == i) continue;
                glm::vec2 d = glm::vec2(nodes_[j].x, nodes_[j].y) - p;
                float len = glm::length(d);
                if (len < 1e-3f || len >= best || glm::dot(d / len, f) < kRoadCone) continue;
                best = len;
                next = static_cast<int>(j);
            }
            if (next >= 0) roads_.push_back({p, {nodes_[next].x, nodes_[next].y}});
        }
    }
    float w = kRoadWidth * eye_.pixelsPerMetre;
    for (const Road& r : roads_) {
        glm::vec2 a = ToWindow(eye_, r.a), b = ToWindow(eye_, r.b);
        ground_.Line(a, b, w, kRoad);
        // Round the joints so corners close.
        ground_.Disc(b, w * 0.5f, kRoad, 8);
    }
    ground_.Flush(out);
}

void WorldView::Building(glm::vec2 centre, glm::vec2 screenUp, glm::vec2 size, float height) {
    // From above a building is its roof; the shadow of its walls says how tall it stands.
    glm::vec2 shadow = ToWindow(eye_, eye_.at + kShadowPerMetre * height) - eye_.screenAt;
    glm::vec2 sr{-screenUp.y, screenUp.x};
    glm::vec2 u = screenUp * (size.y * 0.5f), r = sr * (size.x * 0.5f);
    glm::vec2 corners[4] = {centre + u - r, centre + u + r, centre - u + r, centre - u - r};
    // The roof swept along the shadow, less the roof that covers it: the walls facing away from
    // the sun, each moved along the shadow.
    for (int i = 0; i < 4; ++i) {
        glm::vec2 a = corners[i], b = corners[(i + 1) % 4];
        glm::vec2 out = (a + b) * 0.5f - centre;
        if (glm::dot(out, shadow) > 0.0f) shadows_.Quad(a, b, b + shadow, a + shadow, kShadow);
    }
    Color roof = RoofColor(height);
    float edge = std::min({std::max(1.0f, 0.6f * eye_.pixelsPerMetre), size.x * 0.25f, size.y * 0.25f});
    // The roof, and its edge a little darker along each side.
    solids_.Box(centre, screenUp, size - glm::vec2(edge * 2.0f), roof);
    Color rim(roof.r * 0.75f, roof.g * 0.75f, roof.b * 0.75f, 1.0f);
    glm::vec2 along = screenUp * ((size.y - edge) * 0.5f), across = sr * ((size.x - edge) * 0.5f);
    solids_.Box(centre + along, screenUp, {size.x, edge}, rim);
    solids_.Box(centre - along, screenUp, {size.x, edge}, rim);
    solids_.Box(centre + across, screenUp, {edge, size.y - edge * 2.0f}, rim);
    solids_.Box(centre - across, screenUp, {edge, size.y - edge * 2.0f}, rim);
}

void WorldView::Gate(const Game::CheckPointTrigger& gate, glm::vec2 centre, glm::vec2 screenUp, glm::vec2 size) {
    // The gate of the route the player follows now (the waypoint marker's) stands out, with an
    // arrow the way to drive through it; another route's gate is there but quiet.
    const Game::CheckPointsMode* route = gate._missionController.get();
    auto& mission = Game::MissionController::Instance;
    bool current = route && mission && mission->checkPoints.get() == route &&
                   route->CurrCheckPointTransform() == gate.gameObject()->transform()->parent();
    Color colour = current ? kGate : kGateOther;
    float ppm = eye_.pixelsPerMetre;
    glm::vec2 sr{-screenUp.y, screenUp.x};
    float post = std::max(4.0f, 2.6f * ppm);
    // The bar across the road between two posts.
    gates_.Box(centre, screenUp, {size.x, std::max(3.0f, 1.4f * ppm)}, colour);
    for (float side : {-0.5f, 0.5f}) gates_.Box(centre + sr * (size.x * side), screenUp, {post, post}, colour);
    if (!current) return;
    float a = std::max(8.0f, 3.5f * ppm);
    glm::vec2 tip = centre + screenUp * (a * 1.6f);
    gates_.Triangle(tip, centre + screenUp * (a * 0.5f) + sr * a, centre + screenUp * (a * 0.5f) - sr * a, kGateArrow);
}

void WorldView::Walk(GameObject& go, bool inVehicle, bool inCollectable) {
    if (go.destroyRequested() || !go.activeInHierarchy()) return;
    const VehicleCar* car = nullptr;
    const Game::CollectableObject* collectable = nullptr;
    const Collider* collider = nullptr;
    const Game::GhostCar* ghost = nullptr;
    const Game::CheckPointTrigger* gate = nullptr;
    bool road = false, prop = false;
    for (auto& c : go.components()) {
        if (!c->enabled()) continue;
        switch (RoleOf(c->type(), c.get())) {
            case Role::Vehicle:
                car = static_cast<const VehicleCar*>(c.get());
                break;
            case Role::Collectable:
                collectable = static_cast<const Game::CollectableObject*>(c.get());
                break;
            case Role::Road:
                road = true;
                break;
            case Role::Gate:
                gate = static_cast<const Game::CheckPointTrigger*>(c.get());
                break;
            case Role::Collider:
                if (!collider) collider = static_cast<const Collider*>(c.get());
                break;
            case Role::Prop:
                prop = true;
                break;
            case Role::Ghost:
                ghost = static_cast<const Game::GhostCar*>(c.get());
                break;
            case Role::None:
                break;
        }
    }
    Transform* t = go.transform();
    glm::vec2 at = Flat(t->position());
    glm::vec2 onScreen = ToWindow(eye_, at);
    float margin = 40.0f * eye_.pixelsPerMetre;
    bool inView =
        onScreen.x > -margin && onScreen.x < width_ + margin && onScreen.y > -margin && onScreen.y < height_ + margin;
    glm::vec2 up = FlatDirection(t->forward(), {0, 1});
    // Window "up" for a world heading: the view turns the world, so headings turn with it.
    glm::vec2 right{eye_.forward.y, -eye_.forward.x};
    glm::vec2 screenUp{glm::dot(up, right), -glm::dot(up, eye_.forward)};
    float ppm = eye_.pixelsPerMetre;
    auto footprint = [&](const Collider* c, glm::vec2 fallback) {
        if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
            glm::vec3 s = box->size() * t->lossyScale();
            return glm::vec2(s.x, s.z);
        }
        if (auto* sphere = dynamic_cast<const SphereCollider*>(c)) return glm::vec2(sphere->radius() * 2.0f);
        return fallback;
    };
    auto centreOf = [&](const Collider* c) { return c ? ToWindow(eye_, Flat(c->worldShape().center)) : onScreen; };

    if (road) nodes_.push_back({at.x, at.y, up.x, up.y});
    if (inView) {
        if (car) {
            bool player = car == VehicleRegistry::ActivePlayerVehicle() || go.GetComponent<Game::Player>();
            bool pursuer = !player && go.parent() && go.parent()->GetComponentInParent<Game::SpeedCam>();
            glm::vec2 size = footprint(collider, kCarSize) * ppm;
            glm::vec2 centre = centreOf(collider);
            cars_.Box(centre, screenUp, size, player ? kPlayer : pursuer ? kPursuer : kTraffic);
            // The windscreen shows which way it points.
            cars_.Box(centre + screenUp * (size.y * 0.18f), screenUp, {size.x * 0.8f, size.y * 0.16f}, kGlass);
            ++drawn_;
        } else if (ghost) {
            // Drawn apart from the cars by its material, over them, as it has no box of its own.
            const MeshRenderer* look = go.GetComponent<MeshRenderer>();
            Color colour = look && look->sharedMaterial() ? look->sharedMaterial()->color() : kGlass;
            glm::vec3 s = ghost->size * t->lossyScale();
            glm::vec2 centre = ToWindow(eye_, Flat(t->TransformPoint(ghost->center)));
            glm::vec2 size = glm::vec2(s.x, s.z) * ppm;
            ghosts_.Box(centre, screenUp, size, colour);
            ghosts_.Box(centre + screenUp * (size.y * 0.18f), screenUp, {size.x * 0.8f, size.y * 0.16f}, colour);
            ++drawn_;
        } else if (collectable) {
            if (!collectable->IsCollected() || collectable->CollectableType() == Game::CollectableType::Cam) {
                float r = 1.6f * ppm;
                switch (collectable->CollectableType()) {
                    case Game::CollectableType::Map:
                        things_.Quad(onScreen + glm::vec2(0, -r), onScreen + glm::vec2(r, 0),
                                     onScreen + glm::vec2(0, r), onScreen + glm::vec2(-r, 0), kMap);
                        break;
                    case Game::CollectableType::Car:
                        things_.Box(onScreen, screenUp, glm::vec2(r * 1.5f), kParts);
                        break;
                    case Game::CollectableType::Money:
                        if (dynamic_cast<const Game::CollectableMultiplayerMoney*>(collectable))
                            things_.Disc(onScreen, r * 1.4f, kBonus, 12);
                        else
                            things_.Disc(onScreen, r * 0.8f, kMoney, 6);
                        break;
                    case Game::CollectableType::Cam:
                        things_.Box(centreOf(collider), screenUp, footprint(collider, {14.0f, 2.0f}) * ppm,
                                    collectable->IsCollected() ? kCamOpen : kCamClosed);
                        break;
                }
                ++drawn_;
            }
        } else if (gate && collider) {
            Gate(*gate, centreOf(collider), screenUp, footprint(collider, {16.0f, 0.5f}) * ppm);
            ++drawn_;
        } else if (collider && !road && !inVehicle && !inCollectable) {
            glm::vec2 size = footprint(collider, {1.0f, 1.0f}) * ppm;
            glm::vec2 centre = centreOf(collider);
            if (prop) {
                things_.Box(centre, screenUp, size, kProp);
            } else if (collider->isTrigger()) {
                // A gate or another volume that only notices: its outline.
                glm::vec2 sr{-screenUp.y, screenUp.x};
                float e = std::max(2.0f, 0.4f * ppm);
                things_.Box(centre + screenUp * (size.y - e) * 0.5f, screenUp, {size.x, e}, kTrigger);
                things_.Box(centre - screenUp * (size.y - e) * 0.5f, screenUp, {size.x, e}, kTrigger);
                things_.Box(centre + sr * (size.x - e) * 0.5f, screenUp, {e, size.y}, kTrigger);
                things_.Box(centre - sr * (size.x - e) * 0.5f, screenUp, {e, size.y}, kTrigger);
            } else if (!collider->attachedRigidbody()) {
                auto* box = dynamic_cast<const BoxCollider*>(collider);
                Building(centre, screenUp, size, box ? box->size().y * t->lossyScale().y : 0.0f);
            } else {
                solids_.Box(centre, screenUp, size, kSolid);
            }
            ++drawn_;
        } else if (prop && !inVehicle) {
            // A moving prop without a volume: its axes, so a turn shows.
            glm::vec2 side = FlatDirection(t->right(), {1, 0});
            glm::vec2 screenSide{glm::dot(side, right), -glm::dot(side, eye_.forward)};
            things_.Line(onScreen - screenSide * (5.0f * ppm), onScreen + screenSide * (5.0f * ppm), 0.8f * ppm, kProp);
            ++drawn_;
        }
    }
    inVehicle = inVehicle || car;
    inCollectable = inCollectable || collectable;
    for (size_t i = 0; i < go.children().size(); ++i) Walk(*go.children()[i], inVehicle, inCollectable);
}

}  // namespace cd::app
