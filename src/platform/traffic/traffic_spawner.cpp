/*
 * Fills the road network with AI-driven cars and, when a stored preference allows it, pedestrians.
 * An event given to ListenTo triggers Spawn while the component is enabled; Spawn collects the
 * nodes and tops both groups up to their configured counts. The handle lists persist between
 * spawns and are pruned first, so destroyed objects are replaced and living ones kept. Template
 * counters persist too, so the rotation carries on where the last spawn stopped.
 */
#include "platform/traffic/traffic_spawner.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/io/preferences.h"
#include "platform/traffic/road_node.h"
#include "platform/vehicle/vehicle_ai_driver.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"

namespace cd {

CD_REGISTER_COMPONENT(TrafficSpawner);

namespace {

constexpr float kQueueGap = 1.5f;  // m between walkers put beside the same node

// An object whose destruction has been requested already counts as gone, even while its handle
// still resolves.
bool Gone(const Ref<GameObject>& r) { return !r || r->destroyRequested(); }

std::vector<GameObject*> Live(const std::vector<Ref<GameObject>>& list) {
    std::vector<GameObject*> out;
    for (auto& r : list)
        if (!Gone(r)) out.push_back(r.get());
    return out;
}

// Drops handles of what was destroyed since; returns how many are left.
size_t Prune(std::vector<Ref<GameObject>>& list) {
    std::erase_if(list, Gone);
    return list.size();
}

// `count` node indices spread evenly over `n` nodes, each at most once.
std::vector<size_t> Spread(size_t n, size_t count) {
    std::vector<size_t> out;
    count = std::min(count, n);
    // Integer scaling spreads the picks: 4 out of 10 nodes gives 0, 2, 5 and 7. With count no
    // larger than n, each step is at least one, so no index repeats. A count of zero skips the
    // loop and its division.
    for (size_t i = 0; i < count; ++i) out.push_back(i * n / count);
    return out;
}

}  // namespace

TrafficSpawner::~TrafficSpawner() = default;

void TrafficSpawner::Awake() { ReadHumans(); }

void TrafficSpawner::ListenTo(Event<>& event) {
    // Must run before event_ changes, since the old subscription id belongs to the old event. Just
    // the address is kept, so the event has to outlive the subscription.
    Unsubscribe();
    event_ = &event;
    if (isActiveAndEnabled()) Subscribe();
}

void TrafficSpawner::Subscribe() {
    // A non-zero id means already subscribed; without this check, ListenTo followed by OnEnable
    // could make one event spawn twice.
    if (!event_ || subscription_) return;
    subscription_ = event_->Subscribe(this, [this] { Spawn(); });
}

void TrafficSpawner::Unsubscribe() {
    if (event_ && subscription_) event_->Unsubscribe(subscription_);
    subscription_ = 0;
}

void TrafficSpawner::OnEnable() { Subscribe(); }
void TrafficSpawner::OnDisable() { Unsubscribe(); }

void TrafficSpawner::Update() { ReadHumans(); }

// An absent preference reads as -1 and so means no pedestrians; 1 or more turns them on.
void TrafficSpawner::ReadHumans() { humans_ = Preferences::GetInt(kHumansKey, -1) >= 1; }

const std::vector<TemplateRef>& TrafficSpawner::activePedestrianTemplates() const {
    // A static empty list, because the function returns a reference that must stay valid after the
    // call.
    static const std::vector<TemplateRef> none;
    return humans_ ? pedestrianTemplates : none;
}

std::vector<RoadNode*> TrafficSpawner::RoadNodes() const {
    // With a root set, the search is limited to its children; otherwise the nodes come from the
    // scene search.
    if (roadRoot) return roadRoot->GetComponentsInChildren<RoadNode>();
    return SceneManager::FindObjectsOfType<RoadNode>();
}

std::vector<GameObject*> TrafficSpawner::cars() const { return Live(cars_); }
std::vector<GameObject*> TrafficSpawner::pedestrians() const { return Live(pedestrians_); }

void TrafficSpawner::Spawn() {
    // Read again here, so a preference changed since the last Update counts for this spawn.
    ReadHumans();
    std::vector<RoadNode*> nodes = RoadNodes();
    // Stopping here also protects SpawnPedestrians, which divides by the number of nodes.
    if (nodes.empty()) {
        Log::Warningf("TrafficSpawner on '{}': no road nodes to spawn on", gameObject()->name());
        return;
    }
    SpawnCars(nodes);
    SpawnPedestrians(nodes);
}

void TrafficSpawner::SpawnCars(const std::vector<RoadNode*>& nodes) {
    size_t live = Prune(cars_);
    if (carTemplates.empty() || carCount <= static_cast<int>(live)) return;

    // Nodes that are free: not under a live car's start and not next to the player.
    VehicleCar* player = VehicleRegistry::ActivePlayerVehicle();
    std::vector<size_t> usable;
    for (size_t i = 0; i < nodes.size(); ++i) {
        glm::vec3 at = nodes[i]->position();
        if (player && glm::length(player->transform()->position() - at) < playerClearance) continue;
        bool taken = false;
        // Prune has dropped dead handles, so each car can be dereferenced. The test uses where a
        // car is now: a node is taken while a car is within 1 m of it, and free again once the car
        // has driven off.
        for (auto& car : cars_)
            if (glm::length(car->transform()->position() - at) < 1.0f) taken = true;
        if (!taken) usable.push_back(i);
    }
    // The route holds all the nodes, including those unusable as starting points, so its indices
    // match those of nodes.
    std::vector<GameObject*> route;
    for (RoadNode* n : nodes) route.push_back(n->gameObject());

    // Spread returns positions within usable, which are mapped back to node indices below. With 6
    // cars wanted, 2 alive and 3 usable nodes, 3 are placed and the shortfall is left to a later
    // Spawn.
    for (size_t pick : Spread(usable.size(), static_cast<size_t>(carCount) - live)) {
        size_t at = usable[pick];
        const TemplateRef& tpl = carTemplates[nextCarTemplate_++ % carTemplates.size()];
        GameObject* car = Templates::Instantiate(tpl.name, nodes[at]->position(), nodes[at]->rotation());
        cars_.push_back(car);
        auto* driver = car->GetComponent<VehicleAiDriver>();
        if (!driver) driver = car->AddComponent<VehicleAiDriver>();
        driver->loop = true;
        // The car already stands on node at, so its first target is the one after it.
        driver->SetWaypoints(route, at + 1);
    }
}

void TrafficSpawner::SpawnPedestrians(const std::vector<RoadNode*>& nodes) {
    const std::vector<TemplateRef>& templates = activePedestrianTemplates();
    size_t live = Prune(pedestrians_);
    if (templates.empty() || pedestrianCount <= static_cast<int>(live)) return;
    // Spread over the nodes starting half a gap in, so walkers and cars keep apart where the
    // nodes allow; more walkers than nodes queue up along the kerb.
    size_t n = nodes.size();
    size_t want = static_cast<size_t>(pedestrianCount) - live;
    for (size_t k = 0; k < want; ++k) {
        // With 3 walkers and 10 nodes the half-gap start gives nodes 1, 5 and 8. With more walkers
        // than nodes they go round: for 3 nodes, walker 5 gets node 2 and queue place 1, which is
        // 1.5 m further along the node's forward direction.
        size_t at = want <= n ? (k * n + n / 2) / want : k % n;
        size_t queue = want <= n ? 0 : k / n;
        RoadNode* node = nodes[at];
        Transform* t = node->transform();
        glm::vec3 side = t->right() * pedestrianOffset + t->forward() * (kQueueGap * static_cast<float>(queue));
        const TemplateRef& tpl = templates[nextPedestrianTemplate_++ % templates.size()];
        pedestrians_.push_back(Templates::Instantiate(tpl.name, node->position() + side, node->rotation()));
    }
}

void TrafficSpawner::CheckRead() const {
    auto fail = [&](const std::string& what) {
        throw JsonError(fmt::format("TrafficSpawner on '{}': {}", gameObject() ? gameObject()->name() : "?", what));
    };
    if (carCount < 0 || pedestrianCount < 0) fail("carCount and pedestrianCount must not be negative");
    // Written as a negated comparison so that NaN, which fails every ordered comparison, is
    // refused too.
    if (!(playerClearance >= 0.0f)) fail("playerClearance must not be negative");
    if (!std::isfinite(pedestrianOffset)) fail("pedestrianOffset must be a number");
    for (auto& t : carTemplates)
        if (t.empty()) fail("carTemplates holds an empty name");
    for (auto& t : pedestrianTemplates)
        if (t.empty()) fail("pedestrianTemplates holds an empty name");
}

}  // namespace cd
