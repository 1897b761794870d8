#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/physics/aabb.h"
#include "platform/physics/shape.h"

namespace cd {

class Rigidbody;

// A volume on a scene object for the physics layer. A solid collider stops rigid bodies; a trigger
// lets them pass and the physics layer tells both objects when one enters and leaves it
// (OnTriggerEnter / OnTriggerExit with the other collider). The centre is an offset in the
// object's local space and the object's scale sizes the volume.
//
// A collider belongs to the nearest enabled rigid body on its object or a parent. Without one it
// is static: indexed once, and looked at again only when its transform (or a parent's) changes.
class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool on);
    const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& c);

    // The nearest enabled rigid body on this object or a parent, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // The volume in world space, worked out from the transform as it is now.
    Shape worldShape() const;
    Aabb bounds() const { return worldShape().Bounds(); }

    void OnEnable() override;
    void OnDisable() override;

protected:
    template <class V>
    void ReflectCollider(V& v) {
        v("isTrigger", isTrigger_);
        v("center", center_);
    }
    // Tells the physics layer that the volume changed, so the next step looks at it again.
    void Changed();
    // The volume with its centre at `center`, along the object's unit axes, sized by its scale.
    virtual Shape MakeShape(const glm::vec3& center, const glm::mat3& axes, const glm::vec3& scale) const = 0;

private:
    friend class PhysicsWorld;

    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};
    int slot_ = -1;  // the physics world's slot while registered
    // The volume on a root object as last worked out, for the rotation and scale it was made
    // from: most moves leave those alone, and then only the centre moves.
    mutable bool shapeKept_ = false;
    mutable glm::quat keptRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 keptScale_{1.0f};
    mutable glm::vec3 keptOffset_{0.0f};
    mutable Shape keptShape_;
};

}  // namespace cd
