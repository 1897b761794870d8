/*
 * Compares the tree with a plain map of boxes that is searched one by one, while leaves are
 * inserted, moved, removed and rebuilt over many rounds. The tree may hold a larger box than the
 * one a leaf must cover, so a query may report too much but must not miss anything. A second,
 * small test fixes when Update leaves a leaf where it is and when it puts it in again.
 */
#include "platform/physics/aabb_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace cd::test {
namespace {

// Sorted, because the order of Query's calls depends on the tree's shape and binary_search below
// needs ascending ids.
std::vector<int> Hits(const AabbTree& tree, const Aabb& box) {
    std::vector<int> out;
    tree.Query(box, [&](int id) { out.push_back(id); });
    std::sort(out.begin(), out.end());
    return out;
}

TEST(AabbTreeTest, QueriesMatchABruteForceSearchThroughInsertsMovesRemovalsAndRebuilds) {
    // The fixed seed gives the same random numbers on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-100, 100), extent(0.05f, 8), step(-3, 3);
    auto randomBox = [&] {
        // Centres spread over 200 m sideways but only 20 m in height, which makes a flat world.
        glm::vec3 c(coord(rng), coord(rng) * 0.1f, coord(rng));
        glm::vec3 e(extent(rng), extent(rng), extent(rng));
        return Aabb{c - e, c + e};
    };
    AabbTree tree;
    std::map<int, int> proxyOf;  // user id -> proxy
    std::map<int, Aabb> tight;   // what each leaf must cover
    int next = 0;
    for (int i = 0; i < 400; ++i) {
        Aabb b = randomBox();
        tight[next] = b;
        proxyOf[next] = tree.Insert(b, next);
        ++next;
    }
    for (int round = 0; round < 30; ++round) {
        // Move some, remove some, add some.
        for (auto& [id, box] : tight) {
            // Skips about two boxes in three, so moved and unmoved leaves are mixed in the tree.
            if (rng() % 3) continue;
            glm::vec3 d(step(rng), 0, step(rng));
            Aabb moved = box.Translated(d);
            // The larger box is the moved one padded by 0.5 and stretched by two more moves of d,
            // so it still covers the tight box.
            tree.Update(proxyOf[id], moved, moved.Expanded(0.5f).Swept(d * 2.0f));
            box = moved;
        }
        for (int k = 0; k < 10 && !tight.empty(); ++k) {
            auto it = std::next(tight.begin(), static_cast<long>(rng() % tight.size()));
            tree.Remove(proxyOf[it->first]);
            proxyOf.erase(it->first);
            // Erased last, since the two lines above read the id through this iterator.
            tight.erase(it);
        }
        for (int k = 0; k < 10; ++k) {
            Aabb b = randomBox();
            tight[next] = b;
            proxyOf[next] = tree.Insert(b, next);
            ++next;
        }
        // Now and then the tree is built again from the top; the proxies stay valid.
        if (round % 10 == 9) tree.Rebuild();
        ASSERT_TRUE(tree.Valid()) << "round " << round;
        ASSERT_EQ(tree.leafCount(), tight.size());
        for (int q = 0; q < 20; ++q) {
            Aabb query = randomBox();
            std::vector<int> found = Hits(tree, query);
            // Every leaf whose tight box meets the query is found; extra hits come only from fat boxes.
            for (auto& [id, box] : tight) {
                bool meets = box.Overlaps(query);
                bool hit = std::binary_search(found.begin(), found.end(), id);
                if (meets) {
                    ASSERT_TRUE(hit) << "missed " << id;
                }
                if (hit) {
                    ASSERT_TRUE(tree.box(proxyOf[id]).Overlaps(query));
                }
            }
        }
    }
    // Balanced: far below the 400-odd a degenerate list would reach.
    EXPECT_LT(tree.height(), 24);
}

TEST(AabbTreeTest, ALeafThatStaysInsideItsFatBoxIsNotReinserted) {
    AabbTree tree;
    int p = tree.Insert(Aabb{{-2, -2, -2}, {2, 2, 2}}, 1);
    tree.Insert(Aabb{{10, 0, 0}, {11, 1, 1}}, 2);
    // The tight box still fits the stored -2..2, so nothing changes. The next Update proves that
    // the ±9 box was not taken either: a box reaching x = 3 would have fitted it.
    EXPECT_FALSE(tree.Update(p, Aabb{{-1, -1, -1}, {1.5f, 1, 1}}, Aabb{{-9, -9, -9}, {9, 9, 9}}));
    EXPECT_TRUE(tree.Update(p, Aabb{{1, -1, -1}, {3, 1, 1}}, Aabb{{0, -2, -2}, {4, 2, 2}}));
    // The probe at x = 3.5 lies past the tight box, which ends at 3, but inside the larger one,
    // which ends at 4.
    EXPECT_THAT(Hits(tree, Aabb{{3.5f, 0, 0}, {3.6f, 0.1f, 0.1f}}), ::testing::ElementsAre(1));
    tree.Remove(p);
    EXPECT_TRUE(Hits(tree, Aabb{{-5, -5, -5}, {5, 5, 5}}).empty());
    // A proxy is dead after its first Remove, and using it again throws.
    EXPECT_THROW(tree.Remove(p), std::logic_error);
}

}  // namespace
}  // namespace cd::test
