#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/json_reader.h"
#include "platform/core/ref.h"

namespace cd {

class RoadNode;

// Fills a city with AI traffic and pedestrians once the scene is ready. It spawns when Spawn() is
// called; the game hands it the event that says the scene is ready with ListenTo(event), and it
// keeps that subscription while it is enabled (dropped when disabled or destroyed, taken up again
// when enabled). It cannot name the game's event itself: the engine layer includes no game code.
//
// Spawn() brings the live traffic up to carCount and the live pedestrians up to pedestrianCount,
// so a second call only replaces what was removed. Cars are spread evenly over the road nodes in
// scene order (one per node at most, none within playerClearance of the player's vehicle), at the
// node's pose, and drive the nodes in order from there, looping; a car template without an AI
// driver gets one. Pedestrians stand beside nodes, pedestrianOffset to the node's right.
//
// Pedestrians follow the "sHumans" preference, read every frame (default -1): 1 or more gives the
// spawner its pedestrian templates, anything else an empty set, so no pedestrians appear.
class TrafficSpawner : public Component {
public:
    static constexpr const char* kHumansKey = "sHumans";

    ~TrafficSpawner() override;

    // Scene-configured.
    std::vector<TemplateRef> carTemplates;         // used in turn
    std::vector<TemplateRef> pedestrianTemplates;  // used in turn
    int carCount = 10;
    int pedestrianCount = 10;
    float playerClearance = 20.0f;  // m
    float pedestrianOffset = 4.0f;  // m
    Ref<GameObject> roadRoot;       // nodes below it only; absent: every node in the loaded scenes

    // Subscribes Spawn to the event (replacing an earlier one). The event must outlive the
    // spawner or be a static event of the run.
    void ListenTo(Event<>& event);
    void Spawn();

    // The pedestrian templates the last read of "sHumans" allows: all of them or none.
    const std::vector<TemplateRef>& activePedestrianTemplates() const;
    // The road nodes it places on, in scene order.
    std::vector<RoadNode*> RoadNodes() const;
    // What it spawned and is still alive.
    std::vector<GameObject*> cars() const;
    std::vector<GameObject*> pedestrians() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    template <class V>
    void Reflect(V& v) {
        v("carTemplates", carTemplates);
        v("pedestrianTemplates", pedestrianTemplates);
        v("carCount", carCount);
        v("pedestrianCount", pedestrianCount);
        v("playerClearance", playerClearance);
        v("pedestrianOffset", pedestrianOffset);
        v("roadRoot", roadRoot);
        if constexpr (std::is_same_v<V, JsonReader>) CheckRead();
    }

private:
    void CheckRead() const;
    void ReadHumans();
    void Subscribe();
    void Unsubscribe();
    void SpawnCars(const std::vector<RoadNode*>& nodes);
    void SpawnPedestrians(const std::vector<RoadNode*>& nodes);

    Event<>* event_ = nullptr;
    uint64_t subscription_ = 0;
    bool humans_ = false;
    size_t nextCarTemplate_ = 0;
    size_t nextPedestrianTemplate_ = 0;
    std::vector<Ref<GameObject>> cars_;
    std::vector<Ref<GameObject>> pedestrians_;
};

}  // namespace cd
