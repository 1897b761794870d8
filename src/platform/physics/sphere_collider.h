#pragma once

#include <type_traits>

#include "platform/physics/collider.h"

namespace cd {

class JsonReader;

// A sphere collider. The largest of the object's scale factors sizes the radius, so a sphere stays
// a sphere under uneven scale.
class SphereCollider : public Collider {
public:
    ~SphereCollider() override;

    float radius() const { return radius_; }
    // Throws std::invalid_argument for a negative or non-finite radius.
    void SetRadius(float radius);

    template <class V>
    void Reflect(V& v) {
        ReflectCollider(v);
        v("radius", radius_);
        if constexpr (std::is_same_v<V, JsonReader>) CheckRead();
    }

protected:
    Shape MakeShape(const glm::vec3& center, const glm::mat3& axes, const glm::vec3& scale) const override;

private:
    void CheckRead() const;

    float radius_ = 0.5f;
};

}  // namespace cd
