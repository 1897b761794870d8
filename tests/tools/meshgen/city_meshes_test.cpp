#include <gmock/gmock.h>

#include <optional>

#include "configs/city_data.h"
#include "game/player.h"
#include "game/world_fixture.h"
#include "gltf_fixture.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/box_collider.h"
#include "support/test_support.h"
#include "utils/configs/config_loader.h"

namespace cd::test {
namespace {

using CityMeshesTest = WorldTest;

const char* const kCities[] = {"City_0", "City_1", "City_Online"};

GltfFile CityMesh(const std::string& scene, const char* part) {
    return LoadGltf(SourceResourcesDir() / "meshes" / (scene + "_" + part + ".gltf"));
}

struct Box {
    glm::vec3 lo, hi;
};

bool Inside(const Box& b, const glm::vec3& p, float slack) {
    return glm::all(glm::greaterThanEqual(p, b.lo - slack)) && glm::all(glm::lessThanEqual(p, b.hi + slack));
}

// What a car hits is what a player sees: every building's walls and roof lie on its collider's
// box, and every corner of that box is drawn. A mesh drawn larger or smaller than its collider,
// or one left over from an older plan of the city, fails.
TEST_F(CityMeshesTest, EachBuildingIsDrawnOnExactlyItsCollidersBox) {
    for (const char* scene : kCities) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(SceneManager::LoadScene(scene));
        engine.Step();
        GameObject* root = SceneManager::GetActiveScene()->Find("Buildings");
        ASSERT_NE(root, nullptr);
        std::vector<Box> boxes;
        for (auto* c : root->GetComponentsInChildren<BoxCollider>(true)) {
            Shape s = c->worldShape();
            boxes.push_back({s.center - s.halfExtents, s.center + s.halfExtents});
        }
        ASSERT_GE(boxes.size(), 30u);
        GltfFile mesh = CityMesh(scene, "buildings");
        ASSERT_EQ(mesh.problems, "");
        size_t outside = 0;
        std::vector<bool> drawn(boxes.size() * 8, false);
        for (const auto& t : mesh.triangles)
            for (const auto& p : t.corners) {
                bool in = false;
                for (size_t b = 0; b < boxes.size(); ++b) {
                    if (!Inside(boxes[b], p, 1e-3f)) continue;
                    in = true;
                    for (int k = 0; k < 8; ++k) {
                        glm::vec3 corner((k & 1) ? boxes[b].hi.x : boxes[b].lo.x,
                                         (k & 2) ? boxes[b].hi.y : boxes[b].lo.y,
                                         (k & 4) ? boxes[b].hi.z : boxes[b].lo.z);
                        if (glm::distance(corner, p) < 1e-3f) drawn[b * 8 + static_cast<size_t>(k)] = true;
                    }
                }
                if (!in) ++outside;
            }
        EXPECT_EQ(outside, 0u) << "corners of the drawn buildings outside every collider";
        for (size_t b = 0; b < boxes.size(); ++b)
            for (int k = 0; k < 8; ++k)
                EXPECT_TRUE(drawn[b * 8 + static_cast<size_t>(k)])
                    << "building " << b << " at " << boxes[b].lo.x << ", " << boxes[b].lo.z << ": corner " << k
                    << " of its collider is not drawn";
    }
}

// The asphalt under a point: the carriageway's piece (a long strip between two crossings, or a
// crossing's square) whose triangle holds it, as its box on the ground; none when off the road.
std::optional<Box> AsphaltUnder(const GltfFile& roads, const glm::vec3& p) {
    for (const auto& t : roads.triangles) {
        if (t.material != "asphalt") continue;
        const auto& [a, b, c] = t.corners;
        auto side = [&](const glm::vec3& u, const glm::vec3& v) {
            return (v.x - u.x) * (p.z - u.z) - (v.z - u.z) * (p.x - u.x);
        };
        float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
        if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))
            return Box{glm::min(glm::min(a, b), c), glm::max(glm::max(a, b), c)};
    }
    return std::nullopt;
}

// On a strip of road, not in a crossing, heading along it (within 2 degrees).
void ExpectOnTheRoadFacingAlongIt(const GltfFile& roads, const Transform& start) {
    glm::vec3 at = start.position(), ahead = start.forward();
    auto piece = AsphaltUnder(roads, at);
    ASSERT_TRUE(piece) << "the start (" << at.x << ", " << at.z << ") is off the road";
    glm::vec3 size = piece->hi - piece->lo;
    ASSERT_GT(std::max(size.x, size.z), 3.0f * std::min(size.x, size.z)) << "the start is in a crossing";
    glm::vec3 along = size.x > size.z ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
    EXPECT_GT(std::abs(glm::dot(glm::normalize(glm::vec3(ahead.x, 0, ahead.z)), along)), std::cos(glm::radians(2.0f)))
        << "the start faces across the road";
    // The whole car on the carriageway, not half on the pavement.
    glm::vec3 across = glm::vec3(along.z, 0, along.x);
    float half = 0.5f * glm::dot(size, across);
    float off = std::abs(glm::dot(at - (piece->lo + piece->hi) * 0.5f, across));
    EXPECT_LE(off + 0.9f, half);
}

TEST_F(CityMeshesTest, EveryCityStartsTheCarOnTheRoadFacingAlongIt) {
    for (auto& city : Utils::Configs::ConfigLoader::LoadAll<Configs::CityData>()) {
        SCOPED_TRACE(city->SceneName());
        Profile().SetCurrentCityId(city->Id());
        ASSERT_TRUE(SceneManager::LoadScene(city->SceneName()));
        engine.RunSeconds(3.5);  // the car is spawned and has settled
        auto* player = SceneManager::FindObjectOfType<Game::Player>();
        ASSERT_NE(player, nullptr);
        ExpectOnTheRoadFacingAlongIt(CityMesh(city->SceneName(), "roads"), *player->transform());
    }
    // Online the car comes through the network onto the scene's spawn point.
    ASSERT_TRUE(SceneManager::LoadScene("City_Online"));
    engine.Step();
    GameObject* spawn = SceneManager::GetActiveScene()->Find("SpawnPoint");
    ASSERT_NE(spawn, nullptr);
    ExpectOnTheRoadFacingAlongIt(CityMesh("City_Online", "roads"), *spawn->transform());
}

// The check itself: the old start, 10 m short of the road's end on the grass, and a place in a
// crossing are refused; a place in the lane is taken.
TEST_F(CityMeshesTest, TheRoadCheckTellsRoadFromGrassAndCrossings) {
    GltfFile roads = CityMesh("City_0", "roads");
    EXPECT_FALSE(AsphaltUnder(roads, {0, 0, -10}));
    EXPECT_FALSE(AsphaltUnder(roads, {60, 0, 60})) << "inside a block";
    EXPECT_FALSE(AsphaltUnder(roads, {6.5f, 0, 60})) << "on the pavement";
    auto crossing = AsphaltUnder(roads, {120, 0, 120});
    ASSERT_TRUE(crossing);
    EXPECT_NEAR(crossing->hi.x - crossing->lo.x, crossing->hi.z - crossing->lo.z, 1e-3f);
    auto lane = AsphaltUnder(roads, {3, 0, 60});
    ASSERT_TRUE(lane);
    EXPECT_GT(lane->hi.z - lane->lo.z, 100.0f);
}

}  // namespace
}  // namespace cd::test
