/*
 * Shared helpers for the physics tests: they place objects, add colliders and bodies in one call,
 * and record trigger callbacks as text. A test builds its own Engine first, then its objects, and
 * steps the engine; Probe components write to one common log, which PhysicsTest empties before
 * each test.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace cd::test {

// Trigger callbacks of every Probe, in order: "label:enter:OtherObject".
inline std::vector<std::string>& TriggerLog() {
    // A static inside an inline function is one object for the whole program, so each source file
    // that includes this header sees the same log.
    static std::vector<std::string> log;
    return log;
}

class Probe : public Component {
public:
    std::string label;
    void OnTriggerEnter(Collider& other) override { Note("enter", other); }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }

private:
    void Note(const char* what, Collider& other) {
        // Stores names and not pointers, so entries stay readable after the objects are gone.
        TriggerLog().push_back(label + ":" + what + ":" + other.gameObject()->name());
    }
};

// One physics step per frame keeps the arithmetic of the tests plain.
inline EngineOptions OneStepPerFrame() {
    EngineOptions o;
    o.frameStep = 0.02;
    return o;
}

inline GameObject* Place(const std::string& name, const glm::vec3& at, GameObject* parent = nullptr) {
    GameObject* go = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
    go->transform()->SetPosition(at);
    return go;
}

// The size is the full edge length: a box of size 1 rests with its centre 0.5 above the ground.
inline BoxCollider* AddBox(GameObject* go, const glm::vec3& size, bool trigger = false) {
    auto* c = go->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetIsTrigger(trigger);
    return c;
}

inline SphereCollider* AddBall(GameObject* go, float radius, bool trigger = false) {
    auto* c = go->AddComponent<SphereCollider>();
    c->SetRadius(radius);
    c->SetIsTrigger(trigger);
    return c;
}

inline Rigidbody* AddBody(GameObject* go, bool kinematic = false, bool gravity = true) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetIsKinematic(kinematic);
    rb->SetUseGravity(gravity);
    return rb;
}

inline Probe* AddProbe(GameObject* go, std::string label) {
    auto* p = go->AddComponent<Probe>();
    // Set before the caller can step the engine, so entries made during a step carry the label.
    p->label = std::move(label);
    return p;
}

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        // The log outlives a test, so without this the entries of an earlier one would be compared
        // as well.
        TriggerLog().clear();
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }
};

}  // namespace cd::test
