#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "platform/physics/aabb.h"

namespace cd {

// A collider's volume in world space: an oriented box or a sphere. The narrow phase works on these
// alone, so it is tested without any scene.
struct Shape {
    enum class Kind : uint8_t { Box, Sphere };

    Kind kind = Kind::Box;
    glm::vec3 center{0.0f};
    glm::mat3 axes{1.0f};         // box: unit axes as columns
    glm::vec3 halfExtents{0.0f};  // box: half sizes along its axes
    float radius = 0.0f;          // sphere

    static Shape Box(const glm::vec3& center, const glm::mat3& axes, const glm::vec3& halfExtents) {
        Shape s;
        s.center = center;
        s.axes = axes;
        s.halfExtents = halfExtents;
        return s;
    }
    static Shape Sphere(const glm::vec3& center, float radius) {
        Shape s;
        s.kind = Kind::Sphere;
        s.center = center;
        s.radius = radius;
        return s;
    }

    // Inline: every moved volume asks for them every step.
    Aabb Bounds() const { return BoundsAt(center, Reach()); }
    // How far the volume reaches from its centre along each world axis: its bounds are the centre
    // less and plus this, so a volume that only moves keeps it.
    glm::vec3 Reach() const {
        return kind == Kind::Sphere ? glm::vec3(radius)
                                    : glm::abs(axes[0]) * halfExtents.x + glm::abs(axes[1]) * halfExtents.y +
                                          glm::abs(axes[2]) * halfExtents.z;
    }
    static Aabb BoundsAt(const glm::vec3& center, const glm::vec3& reach) { return {center - reach, center + reach}; }
    Shape Translated(const glm::vec3& d) const;
    // The lowest height the volume reaches (the ground plane's test).
    float Lowest() const;
    bool operator==(const Shape& o) const;
};

// How far and which way to push `a` to get it out of `b`: normal points from b towards a.
struct Penetration {
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float depth = 0.0f;
};

// The first touch of `a` moving by `d` against a `b` that stands still, as a fraction of d.
struct SweepHit {
    bool hit = false;
    bool startsInside = false;  // already touching at the start; time is 0 and normal is not set
    float time = 1.0f;
    glm::vec3 normal{0.0f};  // from b towards a at the moment of touch
};

// Touching counts as overlapping.
bool Overlap(const Shape& a, const Shape& b);
// False when the two do not overlap.
bool Penetrate(const Shape& a, const Shape& b, Penetration& out);
// Exact for translations (separating axes of the swept volume for boxes, the distance along the
// path for spheres); rotation during the step is not swept.
SweepHit Sweep(const Shape& a, const glm::vec3& d, const Shape& b);
// Distance from a point to the volume, 0 inside.
float Distance(const Shape& s, const glm::vec3& p);

}  // namespace cd
