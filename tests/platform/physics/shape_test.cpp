#include "platform/physics/shape.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/transform.h"

namespace cd::test {
namespace {

Shape Box(glm::vec3 c, glm::vec3 size, glm::vec3 eulerDegrees = glm::vec3(0)) {
    return Shape::Box(c, glm::mat3_cast(EulerToQuat(eulerDegrees)), size * 0.5f);
}

struct OverlapCase {
    const char* name;
    Shape a, b;
    bool overlap;
};

TEST(ShapeTest, OverlapFollowsTheTrueVolumesNotTheirBoundingBoxes) {
    const OverlapCase cases[] = {
        {"boxes side by side", Box({0, 0, 0}, {2, 2, 2}), Box({2.1f, 0, 0}, {2, 2, 2}), false},
        {"boxes touching", Box({0, 0, 0}, {2, 2, 2}), Box({2, 0, 0}, {2, 2, 2}), true},
        // The turned box's bounding box reaches x = 1.41 but its corner points at the other box's
        // corner along the diagonal, which it does not reach.
        {"turned box by a corner", Box({0, 0, 0}, {2, 2, 2}, {0, 45, 0}), Box({2.2f, 0, 2.2f}, {2, 2, 2}), false},
        {"turned box overlapping a face", Box({0, 0, 0}, {2, 2, 2}, {0, 45, 0}), Box({2.3f, 0, 0}, {2, 2, 2}), true},
        // Two edges crossing one above the other: only their cross product separates them.
        {"edge over an edge", Box({0, 0, 0}, {2, 2, 2}, {45, 0, 0}), Box({0, 3, 0}, {2, 2, 2}, {0, 0, 45}), false},
        {"edge on an edge", Box({0, 0, 0}, {2, 2, 2}, {45, 0, 0}), Box({0, 2.7f, 0}, {2, 2, 2}, {0, 0, 45}), true},
        {"sphere beyond a box corner", Shape::Sphere({1.6f, 1.6f, 0}, 0.8f), Box({0, 0, 0}, {2, 2, 2}), false},
        {"sphere over a box face", Shape::Sphere({1.7f, 0.9f, 0}, 0.8f), Box({0, 0, 0}, {2, 2, 2}), true},
        {"spheres apart", Shape::Sphere({0, 0, 0}, 1), Shape::Sphere({2.01f, 0, 0}, 1), false},
        {"spheres overlapping", Shape::Sphere({0, 0, 0}, 1), Shape::Sphere({1.99f, 0, 0}, 1), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Overlap(c.a, c.b), c.overlap) << c.name;
        EXPECT_EQ(Overlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
    }
}

TEST(ShapeTest, PenetrationPushesOutAlongTheShortestWay) {
    Penetration p;
    // A box sunk 0.1 into a floor slab comes out upwards.
    ASSERT_TRUE(Penetrate(Box({0, 0.4f, 0}, {1, 1, 1}), Box({0, -5, 0}, {20, 10, 20}), p));
    EXPECT_NEAR(p.depth, 0.1f, 1e-5f);
    EXPECT_NEAR(p.normal.y, 1.0f, 1e-5f);
    // A sphere whose centre is inside a box leaves through the nearest face, here -x.
    ASSERT_TRUE(Penetrate(Shape::Sphere({-0.8f, 0.1f, 0}, 0.5f), Box({0, 0, 0}, {2, 2, 2}), p));
    EXPECT_NEAR(p.normal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(p.depth, 0.7f, 1e-5f);
    // The other way round the normal turns over.
    ASSERT_TRUE(Penetrate(Box({0, 0, 0}, {2, 2, 2}), Shape::Sphere({1.2f, 0, 0}, 0.5f), p));
    EXPECT_NEAR(p.normal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(p.depth, 0.3f, 1e-5f);
    EXPECT_FALSE(Penetrate(Box({0, 0, 0}, {1, 1, 1}), Box({3, 0, 0}, {1, 1, 1}), p));
}

struct SweepCase {
    const char* name;
    Shape a;
    glm::vec3 d;
    Shape b;
    bool hit;
    float time;  // of the first touch; negative: checked only against Overlap
};

TEST(ShapeTest, SweepsFindTheFirstTouchAlongTheWay) {
    const Shape gate = Box({0, 0, 0}, {10, 10, 0.1f});
    const Shape cube = Box({0, 0, 0}, {2, 2, 2});
    // A sphere passing a cube's edge (y = z = 1) at 0.6 off in y and z, that is 0.8485 away.
    const float edgeGap = std::sqrt(2 * 0.6f * 0.6f);
    const float clipRadius = edgeGap + 0.05f;
    const SweepCase cases[] = {
        // 1.4 m in one step across a 0.1 m gate: neither end overlaps it.
        {"small box across a thin gate",
         Box({0, 0, -0.7f}, {0.4f, 0.4f, 0.4f}),
         {0, 0, 1.4f},
         gate,
         true,
         0.45f / 1.4f},
        {"sphere across a thin gate", Shape::Sphere({0, 0, -0.7f}, 0.2f), {0, 0, 1.4f}, gate, true, 0.45f / 1.4f},
        {"box passing beside the gate", Box({6, 0, -0.7f}, {0.4f, 0.4f, 0.4f}), {0, 0, 1.4f}, gate, false, 0},
        {"stopping short of the gate", Shape::Sphere({0, 0, -2}, 0.2f), {0, 0, 1.4f}, gate, false, 0},
        {"sphere across a pick-up",
         Shape::Sphere({0, 0, -0.7f}, 0.2f),
         {0, 0, 1.4f},
         Shape::Sphere({0, 0, 0}, 0.3f),
         true,
         0.2f / 1.4f},
        {"box across a pick-up",
         Box({0, 0, -0.7f}, {0.4f, 0.4f, 0.4f}),
         {0, 0, 1.4f},
         Shape::Sphere({0, 0, 0}, 0.3f),
         true,
         0.2f / 1.4f},
        // The path's bounding box meets the cube; the rounded edge is missed by 0.05.
        {"sphere grazing past an edge", Shape::Sphere({-3, 1.6f, 1.6f}, edgeGap - 0.05f), {4, 0, 0}, cube, false, 0},
        {"sphere clipping an edge",
         Shape::Sphere({-3, 1.6f, 1.6f}, clipRadius),
         {4, 0, 0},
         cube,
         true,
         (2 - std::sqrt(clipRadius * clipRadius - edgeGap * edgeGap)) / 4},
        // Every face axis overlaps at some time; only the edges' cross product keeps them apart.
        {"edge passing over an edge",
         Box({0, 3, -5}, {2, 2, 2}, {45, 0, 0}),
         {0, 0, 10},
         Box({0, 0, 0}, {2, 2, 2}, {0, 0, 45}),
         false,
         0},
        {"edge catching an edge",
         Box({0, 2.7f, -5}, {2, 2, 2}, {45, 0, 0}),
         {0, 0, 10},
         Box({0, 0, 0}, {2, 2, 2}, {0, 0, 45}),
         true,
         -1},
    };
    for (const auto& c : cases) {
        SweepHit h = Sweep(c.a, c.d, c.b);
        ASSERT_EQ(h.hit, c.hit) << c.name;
        if (!c.hit) continue;
        EXPECT_FALSE(h.startsInside) << c.name;
        if (c.time >= 0) {
            EXPECT_NEAR(h.time, c.time, 1e-4f) << c.name;
        }
        // Whatever the shapes, the touch is where the static test changes its mind.
        EXPECT_TRUE(Overlap(c.a.Translated(c.d * (h.time + 1e-3f)), c.b)) << c.name;
        EXPECT_FALSE(Overlap(c.a.Translated(c.d * (h.time - 1e-3f)), c.b)) << c.name;
    }
}

TEST(ShapeTest, SweepNormalsFaceTheMoverAndStartingInsideIsFlagged) {
    SweepHit h = Sweep(Box({0, 2, 0}, {1, 1, 1}), {0, -3, 0}, Box({0, -0.5f, 0}, {10, 1, 10}));
    ASSERT_TRUE(h.hit);
    EXPECT_NEAR(h.time, 1.5f / 3.0f, 1e-5f);
    EXPECT_NEAR(h.normal.y, 1.0f, 1e-5f);
    h = Sweep(Shape::Sphere({0, 2, 0}, 0.5f), {0, -3, 0}, Box({0, -0.5f, 0}, {10, 1, 10}));
    ASSERT_TRUE(h.hit);
    EXPECT_NEAR(h.time, 0.5f, 1e-4f);
    EXPECT_NEAR(h.normal.y, 1.0f, 1e-4f);
    h = Sweep(Box({0, 0, 0}, {1, 1, 1}), {5, 0, 0}, Box({0.5f, 0, 0}, {1, 1, 1}));
    EXPECT_TRUE(h.hit && h.startsInside);
    // Moving away from a box it started in still counts as touching at the start.
    h = Sweep(Shape::Sphere({0, 0, 0}, 1), {-5, 0, 0}, Shape::Sphere({1.5f, 0, 0}, 1));
    EXPECT_TRUE(h.hit && h.startsInside);
}

}  // namespace
}  // namespace cd::test
