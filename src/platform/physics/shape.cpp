#include "platform/physics/shape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cd {
namespace {

// Cross products shorter than this come from nearly parallel edges and separate nothing new.
constexpr float kAxisEpsilon = 1e-6f;

float ProjectedRadius(const Shape& box, const glm::vec3& axis) {
    return box.halfExtents.x * std::abs(glm::dot(box.axes[0], axis)) +
           box.halfExtents.y * std::abs(glm::dot(box.axes[1], axis)) +
           box.halfExtents.z * std::abs(glm::dot(box.axes[2], axis));
}

// Face normals of both boxes, then the crosses of their edges: the 15 candidate separating axes,
// handed to f one at a time (with their place in that order) until f says stop, so a test that
// finds a separating face early never works out the edge axes. False when f stopped.
template <class F>
bool ForEachBoxBoxAxis(const Shape& a, const Shape& b, F&& f) {
    int n = 0;
    for (int i = 0; i < 3; ++i)
        if (!f(a.axes[i], n++)) return false;
    for (int i = 0; i < 3; ++i)
        if (!f(b.axes[i], n++)) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            glm::vec3 v = glm::cross(a.axes[i], b.axes[j]);
            float l2 = glm::dot(v, v);
            if (l2 > kAxisEpsilon && !f(v / std::sqrt(l2), n++)) return false;
        }
    return true;
}

// Sphere centre in the box's frame.
glm::vec3 ToLocal(const Shape& box, const glm::vec3& p) {
    glm::vec3 r = p - box.center;
    return {glm::dot(r, box.axes[0]), glm::dot(r, box.axes[1]), glm::dot(r, box.axes[2])};
}

glm::vec3 ToWorldDirection(const Shape& box, const glm::vec3& local) {
    return box.axes[0] * local.x + box.axes[1] * local.y + box.axes[2] * local.z;
}

float DistanceSquaredToBox(const glm::vec3& local, const glm::vec3& e) {
    glm::vec3 q = glm::clamp(local, -e, e);
    glm::vec3 r = local - q;
    return glm::dot(r, r);
}

bool BoxBoxOverlap(const Shape& a, const Shape& b) {
    glm::vec3 between = b.center - a.center;
    return ForEachBoxBoxAxis(a, b, [&](const glm::vec3& axis, int) {
        return std::abs(glm::dot(between, axis)) <= ProjectedRadius(a, axis) + ProjectedRadius(b, axis);
    });
}

bool BoxBoxPenetrate(const Shape& a, const Shape& b, Penetration& out) {
    glm::vec3 between = b.center - a.center;
    float best = std::numeric_limits<float>::max();
    float bestScore = best;
    glm::vec3 bestNormal{0, 1, 0};
    bool overlap = ForEachBoxBoxAxis(a, b, [&](const glm::vec3& axis, int i) {
        float s = glm::dot(between, axis);
        float depth = ProjectedRadius(a, axis) + ProjectedRadius(b, axis) - std::abs(s);
        if (depth < 0) return false;
        // Edge axes win only when clearly shallower: face pushes are steadier for resting bodies.
        float score = i < 6 ? depth : depth * 1.05f + 1e-4f;
        if (score < bestScore) {
            bestScore = score;
            best = depth;
            bestNormal = s > 0 ? -axis : axis;
        }
        return true;
    });
    if (!overlap) return false;
    out.normal = bestNormal;
    out.depth = best;
    return true;
}

// The local-frame point that both sphere tests need: the nearest point of the box and how deep.
bool SphereBoxPenetrate(const Shape& sphere, const Shape& box, Penetration& out) {
    glm::vec3 p = ToLocal(box, sphere.center);
    const glm::vec3& e = box.halfExtents;
    glm::vec3 q = glm::clamp(p, -e, e);
    glm::vec3 r = p - q;
    float d2 = glm::dot(r, r);
    if (d2 > sphere.radius * sphere.radius) return false;
    if (d2 > 1e-12f) {
        float d = std::sqrt(d2);
        out.normal = ToWorldDirection(box, r / d);
        out.depth = sphere.radius - d;
        return true;
    }
    // The centre is inside the box: leave through the nearest face.
    int axis = 0;
    float least = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        float gap = e[i] - std::abs(p[i]);
        if (gap < least) {
            least = gap;
            axis = i;
        }
    }
    glm::vec3 n(0.0f);
    n[axis] = p[axis] < 0 ? -1.0f : 1.0f;
    out.normal = ToWorldDirection(box, n);
    out.depth = sphere.radius + least;
    return true;
}

SweepHit BoxBoxSweep(const Shape& a, const glm::vec3& d, const Shape& b) {
    // The sweep is a segment against the two boxes' Minkowski difference, whose faces are normal to
    // the 15 axes: the times of overlap along each axis, intersected, are exact.
    glm::vec3 between = b.center - a.center;
    float enter = -std::numeric_limits<float>::max();
    float leave = std::numeric_limits<float>::max();
    glm::vec3 enterNormal(0.0f);
    bool hit = ForEachBoxBoxAxis(a, b, [&](const glm::vec3& L, int) {
        float reach = ProjectedRadius(a, L) + ProjectedRadius(b, L);
        float s0 = glm::dot(between, L);  // separation along L at the start; shrinks by v per unit time
        float v = glm::dot(d, L);
        if (std::abs(v) < 1e-12f) return std::abs(s0) <= reach;
        float t1 = (s0 - reach) / v;
        float t2 = (s0 + reach) / v;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            float s = s0 - t1 * v;
            enterNormal = s > 0 ? -L : L;
        }
        leave = std::min(leave, t2);
        return !(enter > leave || enter > 1.0f || leave < 0.0f);
    });
    if (!hit) return {};
    SweepHit h;
    h.hit = true;
    h.startsInside = enter <= 0.0f;
    h.time = h.startsInside ? 0.0f : enter;
    if (!h.startsInside) h.normal = enterNormal;
    return h;
}

// The distance from a point moving along a segment to a convex box is convex in time, so the
// closest approach is found by golden-section search and the first touch by bisection before it.
SweepHit SphereBoxSweep(const Shape& sphere, const glm::vec3& d, const Shape& box) {
    const glm::vec3& e = box.halfExtents;
    glm::vec3 p0 = ToLocal(box, sphere.center);
    glm::vec3 dl(glm::dot(d, box.axes[0]), glm::dot(d, box.axes[1]), glm::dot(d, box.axes[2]));
    float r2 = sphere.radius * sphere.radius;
    auto f = [&](float t) { return DistanceSquaredToBox(p0 + dl * t, e); };
    SweepHit h;
    if (f(0.0f) <= r2) {
        h.hit = h.startsInside = true;
        h.time = 0.0f;
        return h;
    }
    // Quick reject: the path's box against the box grown by the radius.
    glm::vec3 lo = glm::min(p0, p0 + dl), hi = glm::max(p0, p0 + dl);
    glm::vec3 grown = e + glm::vec3(sphere.radius);
    for (int i = 0; i < 3; ++i)
        if (lo[i] > grown[i] || hi[i] < -grown[i]) return h;
    constexpr float kGolden = 0.6180339887f;
    float a = 0.0f, b = 1.0f;
    float x1 = b - kGolden * (b - a), x2 = a + kGolden * (b - a);
    float f1 = f(x1), f2 = f(x2);
    for (int i = 0; i < 48 && b - a > 1e-7f; ++i) {
        if (f1 <= r2 || f2 <= r2) break;  // already touching: no need for the exact minimum
        if (f1 < f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - kGolden * (b - a);
            f1 = f(x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + kGolden * (b - a);
            f2 = f(x2);
        }
    }
    float inside;
    if (f1 <= r2)
        inside = x1;
    else if (f2 <= r2)
        inside = x2;
    else if (f(1.0f) <= r2)
        inside = 1.0f;
    else
        return h;
    float outside = 0.0f;
    for (int i = 0; i < 40 && inside - outside > 1e-7f; ++i) {
        float mid = 0.5f * (outside + inside);
        if (f(mid) <= r2)
            inside = mid;
        else
            outside = mid;
    }
    glm::vec3 p = p0 + dl * inside;
    glm::vec3 r = p - glm::clamp(p, -e, e);
    float len = glm::length(r);
    h.hit = true;
    h.time = inside;
    h.normal = len > 1e-9f ? ToWorldDirection(box, r / len) : glm::normalize(d) * -1.0f;
    return h;
}

SweepHit SphereSphereSweep(const Shape& a, const glm::vec3& d, const Shape& b) {
    glm::vec3 m = a.center - b.center;
    float reach = a.radius + b.radius;
    float c = glm::dot(m, m) - reach * reach;
    SweepHit h;
    if (c <= 0.0f) {
        h.hit = h.startsInside = true;
        h.time = 0.0f;
        return h;
    }
    float qa = glm::dot(d, d);
    float qb = glm::dot(m, d);
    if (qa < 1e-12f || qb >= 0.0f) return h;  // not moving, or moving apart
    float disc = qb * qb - qa * c;
    if (disc < 0.0f) return h;
    float t = (-qb - std::sqrt(disc)) / qa;
    if (t < 0.0f || t > 1.0f) return h;
    h.hit = true;
    h.time = t;
    glm::vec3 at = m + d * t;
    float len = glm::length(at);
    h.normal = len > 1e-9f ? at / len : glm::vec3(0, 1, 0);
    return h;
}

}  // namespace

Shape Shape::Translated(const glm::vec3& d) const {
    Shape s = *this;
    s.center += d;
    return s;
}

float Shape::Lowest() const {
    if (kind == Kind::Sphere) return center.y - radius;
    return center.y - (std::abs(axes[0].y) * halfExtents.x + std::abs(axes[1].y) * halfExtents.y +
                       std::abs(axes[2].y) * halfExtents.z);
}

bool Shape::operator==(const Shape& o) const {
    return kind == o.kind && center == o.center && axes == o.axes && halfExtents == o.halfExtents && radius == o.radius;
}

bool Overlap(const Shape& a, const Shape& b) {
    using K = Shape::Kind;
    if (a.kind == K::Box && b.kind == K::Box) return BoxBoxOverlap(a, b);
    if (a.kind == K::Sphere && b.kind == K::Sphere) {
        glm::vec3 m = a.center - b.center;
        float reach = a.radius + b.radius;
        return glm::dot(m, m) <= reach * reach;
    }
    const Shape& sphere = a.kind == K::Sphere ? a : b;
    const Shape& box = a.kind == K::Sphere ? b : a;
    return DistanceSquaredToBox(ToLocal(box, sphere.center), box.halfExtents) <= sphere.radius * sphere.radius;
}

bool Penetrate(const Shape& a, const Shape& b, Penetration& out) {
    using K = Shape::Kind;
    if (a.kind == K::Box && b.kind == K::Box) return BoxBoxPenetrate(a, b, out);
    if (a.kind == K::Sphere && b.kind == K::Sphere) {
        glm::vec3 m = a.center - b.center;
        float reach = a.radius + b.radius;
        float d2 = glm::dot(m, m);
        if (d2 > reach * reach) return false;
        float d = std::sqrt(d2);
        out.normal = d > 1e-9f ? m / d : glm::vec3(0, 1, 0);
        out.depth = reach - d;
        return true;
    }
    if (a.kind == K::Sphere) return SphereBoxPenetrate(a, b, out);
    if (!SphereBoxPenetrate(b, a, out)) return false;
    out.normal = -out.normal;
    return true;
}

SweepHit Sweep(const Shape& a, const glm::vec3& d, const Shape& b) {
    using K = Shape::Kind;
    if (a.kind == K::Box && b.kind == K::Box) return BoxBoxSweep(a, d, b);
    if (a.kind == K::Sphere && b.kind == K::Sphere) return SphereSphereSweep(a, d, b);
    if (a.kind == K::Sphere) return SphereBoxSweep(a, d, b);
    // A box moving against a sphere is the sphere moving the other way against the box.
    SweepHit h = SphereBoxSweep(b, -d, a);
    h.normal = -h.normal;
    return h;
}

float Distance(const Shape& s, const glm::vec3& p) {
    if (s.kind == Shape::Kind::Sphere) return std::max(0.0f, glm::length(p - s.center) - s.radius);
    return std::sqrt(DistanceSquaredToBox(ToLocal(s, p), s.halfExtents));
}

}  // namespace cd
