#pragma once

#include <glm/glm.hpp>

namespace cd {

// An axis-aligned box in world space: what the broadphase sorts and queries.
struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    // Without branches: the broadphase's answers are hard to predict.
    bool Overlaps(const Aabb& o) const {
        return (min.x <= o.max.x) & (o.min.x <= max.x) & (min.y <= o.max.y) & (o.min.y <= max.y) & (min.z <= o.max.z) &
               (o.min.z <= max.z);
    }
    bool Contains(const Aabb& o) const {
        return min.x <= o.min.x && min.y <= o.min.y && min.z <= o.min.z && o.max.x <= max.x && o.max.y <= max.y &&
               o.max.z <= max.z;
    }
    Aabb Union(const Aabb& o) const { return {glm::min(min, o.min), glm::max(max, o.max)}; }
    Aabb Expanded(float margin) const { return {min - glm::vec3(margin), max + glm::vec3(margin)}; }
    Aabb Translated(const glm::vec3& d) const { return {min + d, max + d}; }
    // Grown in the direction of a displacement only (a box that covers a sweep).
    Aabb Swept(const glm::vec3& d) const {
        return {min + glm::min(d, glm::vec3(0.0f)), max + glm::max(d, glm::vec3(0.0f))};
    }
    // The cost measure of the tree: the box's surface area.
    float SurfaceArea() const {
        glm::vec3 s = max - min;
        return 2.0f * (s.x * s.y + s.y * s.z + s.z * s.x);
    }
};

}  // namespace cd
