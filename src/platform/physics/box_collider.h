#pragma once

#include <type_traits>

#include "platform/physics/collider.h"

namespace cd {

class JsonReader;

// A box collider: `size` is the full edge length along the object's local axes, before scale.
class BoxCollider : public Collider {
public:
    ~BoxCollider() override;

    const glm::vec3& size() const { return size_; }
    // Throws std::invalid_argument for a negative or non-finite size.
    void SetSize(const glm::vec3& size);

    template <class V>
    void Reflect(V& v) {
        ReflectCollider(v);
        v("size", size_);
        if constexpr (std::is_same_v<V, JsonReader>) CheckRead();
    }

protected:
    Shape MakeShape(const glm::vec3& center, const glm::mat3& axes, const glm::vec3& scale) const override;

private:
    void CheckRead() const;

    glm::vec3 size_{1.0f};
};

}  // namespace cd
