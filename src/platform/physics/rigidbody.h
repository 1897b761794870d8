#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <type_traits>

#include "platform/core/component.h"

namespace cd {

class JsonReader;

// A rigid body: the object (with the colliders on it and its children) moves as one under the
// physics layer. Each physics step a dynamic body falls with gravity, moves by its velocity and is
// stopped by solid colliders and the ground; a kinematic body moves only where it is told.
//
// Two ways to move a body:
//   MovePosition / MoveRotation  - the body gets there at the next physics step, and on its way it
//                                  passes through (and reports) every trigger in between;
//   SetPosition / SetRotation    - a teleport: at once, and nothing in between is reported.
// Writing the transform directly (its own or a parent's) outside the physics step counts as a
// teleport too; a body carried by a parent body that moves in the step is swept with it.
class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool on) { isKinematic_ = on; }
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool on) { useGravity_ = on; }
    // Shares out pushes between two dynamic bodies. Throws std::invalid_argument unless > 0.
    float mass() const { return mass_; }
    void SetMass(float mass);

    // Units per second, world space. Kinematic bodies keep it but do not move by it.
    const glm::vec3& velocity() const { return velocity_; }
    void SetVelocity(const glm::vec3& v) { velocity_ = v; }
    // Radians per second about world axes.
    const glm::vec3& angularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(const glm::vec3& w) { angularVelocity_ = w; }

    // The object's world pose now (a pending move is not applied yet).
    glm::vec3 position() const;
    glm::quat rotation() const;
    // Teleports; a pending move of the same kind is dropped.
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& r);
    // Moves at the next physics step, swept. A later call before the step replaces an earlier one.
    void MovePosition(const glm::vec3& p) { movePosition_ = p; }
    void MoveRotation(const glm::quat& r) { moveRotation_ = glm::normalize(r); }

    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Reflect(V& v) {
        v("isKinematic", isKinematic_);
        v("useGravity", useGravity_);
        v("mass", mass_);
        v("velocity", velocity_);
        v("angularVelocity", angularVelocity_);
        if constexpr (std::is_same_v<V, JsonReader>) CheckRead();
    }

private:
    friend class PhysicsWorld;
    void CheckRead() const;

    bool isKinematic_ = false;
    bool useGravity_ = true;
    float mass_ = 1.0f;
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    std::optional<glm::vec3> movePosition_;
    std::optional<glm::quat> moveRotation_;
    int slot_ = -1;  // the physics world's slot while registered
};

}  // namespace cd
