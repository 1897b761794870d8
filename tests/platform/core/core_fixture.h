/*
 * Gives tests a component that writes a labelled entry to one shared log from its lifecycle
 * callbacks, so their order can be compared as strings. The log outlives engines and objects, so a
 * test clears it before the part it measures.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "support/test_support.h"

namespace cd::test {

// Lifecycle events of every Recorder, in the order they happened: "label:Awake".
std::vector<std::string>& Events();

class Recorder : public Component {
public:
    std::string label = "r";
    Ref<GameObject> peer;
    bool throwInUpdate = false;

    // A card whose peer is Icon logs "card:Awake(peer=Icon)", which shows whether references were
    // already set when Awake ran.
    void Awake() override { Note("Awake" + std::string(peer ? "(peer=" + peer->name() + ")" : "")); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        // Thrown after the note, so the log still shows the failing Update.
        if (throwInUpdate) throw std::runtime_error("boom");
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }

    template <class V>
    void Reflect(V& v) {
        v("label", label);
        v("peer", peer);
    }

    void Note(const std::string& what) { Events().push_back(label + ":" + what); }
};

// Events that contain the fragment, in order, e.g. every ":Awake".
std::vector<std::string> Only(const std::string& suffix);

}  // namespace cd::test
